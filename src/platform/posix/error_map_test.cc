/*
 * Runs ErrnoCode over a table of errno, Missing and expected code, one row at a time.
 */
#include "platform/posix/error_map.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/errors.h"

namespace qdl::posix {
namespace {

TEST(PosixErrorMap, EveryErrnoHasItsCode) {
  struct Case {
    int error;
    Missing missing;
    int code;
  };
  // ENOENT has two rows because its code is the one that depends on Missing. EIO and EAGAIN have
  // no case in the switch and exercise its default.
  const Case cases[] = {
      {0, Missing::kFile, kOk},
      {ENOENT, Missing::kFile, kFileNotFound},
      {ENOENT, Missing::kPath, kPathNotFound},
      {ENOTDIR, Missing::kFile, kPathNotFound},
      {ELOOP, Missing::kFile, kPathNotFound},
      {EMFILE, Missing::kFile, kTooManyOpenFiles},
      {ENFILE, Missing::kFile, kTooManyOpenFiles},
      {EACCES, Missing::kFile, kAccessDenied},
      {EPERM, Missing::kFile, kAccessDenied},
      {EISDIR, Missing::kFile, kAccessDenied},
      {EROFS, Missing::kFile, kWriteProtect},
      {ENOSPC, Missing::kFile, kDiskFull},
      {EDQUOT, Missing::kFile, kDiskFull},
      {EFBIG, Missing::kFile, kDiskFull},
      {ENAMETOOLONG, Missing::kFile, kNameTooLong},
      {EEXIST, Missing::kFile, kFileExists},
      {EINVAL, Missing::kFile, kInvalidParameter},
      {EBADF, Missing::kFile, kInvalidHandle},
      {EPIPE, Missing::kFile, kBrokenPipe},
      {ENOMEM, Missing::kFile, kNotEnoughMemory},
      {EIO, Missing::kFile, kGeneralFailure},
      {EAGAIN, Missing::kPath, kGeneralFailure},
  };
  for (const Case& c : cases) {
    // EXPECT_EQ lets the remaining rows run after a mismatch. The errno is printed because all
    // rows fail at the same source line.
    EXPECT_EQ(ErrnoCode(c.error, c.missing), c.code) << "errno " << c.error;
  }
}

}  // namespace
}  // namespace qdl::posix
