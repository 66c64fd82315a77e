// Share modes between opens of one file (each open its own description,
// as another program's would be).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/errors.h"
#include "platform/system.h"
#include "posix_test_support.h"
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

// The marks lie where every node's program looks for them, 2^62 and the
// three bytes after it, on every machine: a 32-bit one's marks are found
// by a 64-bit one's probe and in the kernel's list of locks, which is what
// the nodes of one board see of each other.
TEST_F(PosixShare, TheMarksLieAtTheSameOffsetsOnEveryMachine) {
  constexpr std::int64_t kBase = 4611686018427387904;  // 2^62
  std::unique_ptr<OsFile> file;
  ASSERT_EQ(platform_->Open(path_, 0x22, &file), kOk);  // reads, writes, denies writing
  const int other = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  const bool marked[] = {true, true, false, true};
  for (int b = 0; b < 4; ++b) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kBase + b;
    probe.l_len = 1;
    ASSERT_EQ(fcntl(other, F_OFD_GETLK, &probe), 0);
    EXPECT_EQ(probe.l_type, marked[b] ? F_RDLCK : F_UNLCK) << "byte 2^62+" << b;
  }
  close(other);

  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  std::ifstream list("/proc/locks");
  if (!list) GTEST_SKIP() << "no /proc/locks";
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  bool listed[4] = {false, false, false, false};
  for (std::string line; std::getline(list, line);) {
    if (line.find("OFDLCK") == std::string::npos || line.find(inode) == std::string::npos) continue;
    std::istringstream fields(line.substr(line.find(inode) + inode.size()));
    std::int64_t first = 0, last = 0;
    ASSERT_TRUE(fields >> first >> last) << line;
    for (int b = 0; b < 4; ++b) listed[b] = listed[b] || (first <= kBase + b && kBase + b <= last);
  }
  for (int b = 0; b < 4; ++b) EXPECT_EQ(listed[b], marked[b]) << "byte 2^62+" << b;
}

}  // namespace
}  // namespace qdl::posix
