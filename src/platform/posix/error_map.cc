/*
 * Folds many errno values into fewer codes through one switch, so a code cannot be turned back
 * into its errno.
 */
#include "platform/posix/error_map.h"

#include <cerrno>

#include "platform/errors.h"

namespace qdl::posix {

int ErrnoCode(int error, Missing missing) {
  switch (error) {
    case 0:
      return kOk;
    case ENOENT:
      // The missing argument matters only here; ENOTDIR and ELOOP give kPathNotFound whatever the
      // caller passes.
      return missing == Missing::kFile ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:  // a directory opened as a file
    case ENXIO:   // a socket opened as a file
      return kAccessDenied;
    case EROFS:
      return kWriteProtect;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case ENAMETOOLONG:
      return kNameTooLong;
    case EEXIST:
      return kFileExists;
    case EINVAL:
      return kInvalidParameter;
    case EBADF:
      return kInvalidHandle;
    case EPIPE:
      return kBrokenPipe;
    case ENOMEM:
      return kNotEnoughMemory;
    default:
      // An errno without a case, such as EIO, ends here instead of reaching the caller raw.
      return kGeneralFailure;
  }
}

}  // namespace qdl::posix
