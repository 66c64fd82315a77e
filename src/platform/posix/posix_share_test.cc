// Share modes between opens of one file (each open its own description,
// as another program's would be).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/errors.h"
#include "platform/posix/posix_test_support.h"
#include "platform/system.h"
#include "share_cases.h"

namespace qdl::posix {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

class PosixShare : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_ / "SHARED.DAT";
    WriteFile(path_, "data");
    platform_ = testing::MakeTestPlatform();
  }

  TempDir dir_;
  std::string path_;
  std::unique_ptr<Platform> platform_;
};

TEST_F(PosixShare, SecondOpenConflictsAsTheShareModesSay) {
  qdl::testing::ExpectShareCases(*platform_, path_);
}

TEST_F(PosixShare, AppendOpensTakePartToo) {
  std::unique_ptr<OsFile> log, other;
  ASSERT_EQ(platform_->OpenAppend(path_, 0x21, &log), kOk);
  EXPECT_EQ(platform_->OpenAppend(path_, 0x21, &other), kSharingViolation);
  EXPECT_EQ(platform_->Open(path_, 0x40, &other), kOk);
}

TEST_F(PosixShare, ReplaceNeverTakesAFileAnotherOpenDeniesWriting) {
  std::unique_ptr<OsFile> reader, writer;
  ASSERT_EQ(platform_->Open(path_, 0x20, &reader), kOk);  // read, deny write
  EXPECT_EQ(platform_->Replace(path_, 0x41, &writer), kSharingViolation);
  EXPECT_EQ(writer, nullptr);
  EXPECT_EQ(ReadFile(path_), "data");
  reader.reset();
  ASSERT_EQ(platform_->Replace(path_, 0x21, &writer), kOk);
  // Until the replacement is closed the old file is what others see, and
  // the replacement's denial of writing holds against them.
  EXPECT_EQ(ReadFile(path_), "data");
  EXPECT_EQ(platform_->Open(path_, 0x41, &reader), kSharingViolation);
  EXPECT_EQ(writer->Close(), kOk);
  EXPECT_EQ(ReadFile(path_), "");
  EXPECT_EQ(platform_->Open(path_, 0x41, &reader), kOk);
}

// Other programs' ordinary locks over the whole file (a reader's shared
// lock, a writer's exclusive lockf) are no share modes: every open of ours
// goes on beside them. A mark of the convention that lies beneath such a
// lock still refuses what it denies.
TEST_F(PosixShare, OtherProgramsLocksOverTheWholeFileAreNoShareModes) {
  for (const short type : {short{F_RDLCK}, short{F_WRLCK}}) {
    SCOPED_TRACE(type == F_RDLCK ? "a shared lock of the whole file" : "an exclusive lock of the whole file");
    const int other = open(path_.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;  // from 0 to the end, however far it grows
    // Held as another process's lock would be: closing this process's
    // descriptors of the file does not drop it.
    ASSERT_EQ(fcntl(other, F_OFD_SETLK, &lock), 0);
    for (const OpenMode mode : {OpenMode{0x40}, OpenMode{0x41}, OpenMode{0x21}, OpenMode{0x10}}) {
      std::unique_ptr<OsFile> file;
      EXPECT_EQ(platform_->Open(path_, mode, &file), kOk) << std::hex << int{mode};
    }
    std::unique_ptr<OsFile> log;
    EXPECT_EQ(platform_->OpenAppend(path_, 0x21, &log), kOk);
    log.reset();
    if (type == F_RDLCK) {
      // Taken after the other program's lock, a denial still counts.
      std::unique_ptr<OsFile> denying, reader;
      ASSERT_EQ(platform_->Open(path_, 0x10, &denying), kOk);
      EXPECT_EQ(platform_->Open(path_, 0x40, &reader), kSharingViolation);
      denying.reset();
      EXPECT_EQ(platform_->Open(path_, 0x40, &reader), kOk);
    }
    close(other);
  }
}

// The reserved bytes of the convention start here (share_lock.h).
constexpr std::int64_t kBase = std::int64_t{1} << 62;

// Another program's lock of bytes first to last (0 to the end), held on
// an open of its own as another process's would be.
int ForeignLock(const std::string& path, short type, std::int64_t first, std::int64_t length) {
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(first);
  lock.l_len = static_cast<off_t>(length);
  EXPECT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0) << std::strerror(errno);
  return fd;
}

// A lock that reaches into the reserved bytes from outside them is no
// mark, whichever byte it covers.
TEST_F(PosixShare, ALockReachingIntoTheReservedBytesIsNoMark) {
  const struct {
    const char* name;
    std::int64_t first, length;
    OpenMode mode;  // tests the covered byte
  } cases[] = {
      {"from below, over the reading byte: denying reading", kBase - 1, 2, 0x30},
      {"from below, over the reading byte: denying both", kBase - 1, 2, 0x10},
      {"beyond the end, over the denying-write byte: writing", kBase + 3, 2, 0x41},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int other = ForeignLock(path_, F_RDLCK, c.first, c.length);
    std::unique_ptr<OsFile> file;
    EXPECT_EQ(platform_->Open(path_, c.mode, &file), kOk);
    close(other);
  }
}

// Beneath another program's lock of the whole file, a mark of a single
// byte (the denial of writing of an open that only reads) still refuses a
// writer; so it does when the kernel lists it after hundreds of other
// locks, more than its list's first page holds.
TEST_F(PosixShare, AMarkBeneathAnotherProgramsLockIsSeenWhereverTheKernelListsIt) {
  for (const int others : {0, 300}) {
    SCOPED_TRACE(std::to_string(others) + " unrelated locks before and after the mark");
    const int whole = ForeignLock(path_, F_RDLCK, 0, 0);
    const std::string unrelated = dir_ / "OTHER.DAT";
    WriteFile(unrelated, "");
    const int many = open(unrelated.c_str(), O_RDWR | O_CLOEXEC);
    const auto lock_more = [&](int from) {
      for (int n = from; n < from + others; ++n) {
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 2 * n;  // apart: each its own entry
        lock.l_len = 1;
        ASSERT_EQ(fcntl(many, F_OFD_SETLK, &lock), 0);
      }
    };
    lock_more(0);
    std::unique_ptr<OsFile> reader, writer;
    ASSERT_EQ(platform_->Open(path_, 0x20, &reader), kOk);  // reads, denies writing
    lock_more(others);
    EXPECT_EQ(platform_->Open(path_, 0x41, &writer), kSharingViolation);
    reader.reset();
    EXPECT_EQ(platform_->Open(path_, 0x41, &writer), kOk);
    close(many);
    close(whole);
  }
}

}  // namespace
}  // namespace qdl::posix
