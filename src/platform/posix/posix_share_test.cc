// Share modes between opens of one file (each open its own description,
// as another program's would be).
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/posix/system_calls.h"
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
  // Closed, the new file waits for its barrier with others' (a batch):
  // the old file stays in place, held with its share mode, until the new
  // one takes its place.
  EXPECT_EQ(writer->Close(), kOk);
  EXPECT_EQ(ReadFile(path_), "data");
  EXPECT_EQ(platform_->Open(path_, 0x41, &reader), kSharingViolation);
  std::string failed;
  EXPECT_EQ(platform_->FinishReplacements(&failed), kOk);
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

// What the kernel's list of locks says while a test speaks for it: one
// text for each reading, in turn.
std::vector<std::string> g_lock_lists;
std::size_t g_next_list = 0;

// The list's line of a read lock of bytes first to last of st's file,
// and more than a page of other files' locks.
std::string LockLine(const struct stat& st, std::int64_t first, std::int64_t last) {
  char line[160];
  std::snprintf(line, sizeof line, "1: OFDLCK ADVISORY  READ -1 %02x:%02x:%llu %lld %lld\n", major(st.st_dev),
                minor(st.st_dev), static_cast<unsigned long long>(st.st_ino), static_cast<long long>(first),
                static_cast<long long>(last));
  return line;
}
std::string OtherLocks(int variant) {
  std::string lines;
  for (int n = 0; n < 150 + variant; ++n) lines += "2: OFDLCK ADVISORY  READ -1 fe:00:1 " + std::to_string(n) + " 0\n";
  return lines;
}

// A list longer than a page is read in pieces, and while other programs
// take and drop locks a reading may miss the lock at a piece's end, or
// give it twice: no single reading decides, but two alike, or else what
// most readings give. Another open's mark still refuses (some readings
// missing it), and an open's own mark, given twice by some, does not.
TEST_F(PosixShare, AListThatMovesWhileItIsReadDecidesByWhatMostReadingsGive) {
  const int whole = ForeignLock(path_, F_RDLCK, 0, 0);
  std::unique_ptr<OsFile> reader, other;
  ASSERT_EQ(platform_->Open(path_, 0x20, &reader), kOk);  // marks BASE+0 and BASE+3
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  std::string whole_line = LockLine(st, 0, 0);
  whole_line.replace(whole_line.rfind(" 0"), 2, " EOF");
  const std::string reading = LockLine(st, kBase, kBase), writing = LockLine(st, kBase + 1, kBase + 1),
                    denying_read = LockLine(st, kBase + 2, kBase + 2),
                    denying_write = LockLine(st, kBase + 3, kBase + 3);
  ScopedSystemCalls calls;
  calls->open = [](const char* path, int flags, mode_t mode) {
    if (std::strcmp(path, "/proc/locks") != 0) return RealSystemCalls().open(path, flags, mode);
    const int fd = memfd_create("locks", MFD_CLOEXEC);
    const std::string& text = g_lock_lists[g_next_list++ % g_lock_lists.size()];
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    lseek(fd, 0, SEEK_SET);
    return fd;
  };
  // Nine readings, no two alike, their marks in turn from the pattern.
  const auto lists = [&](const std::vector<std::string>& pattern) {
    std::vector<std::string> texts;
    for (int n = 0; n < 9; ++n) texts.push_back(OtherLocks(n) + pattern[n % pattern.size()] + whole_line);
    return texts;
  };
  const std::string the_reader = reading + denying_write;
  const struct {
    const char* name;
    OpenMode mode;
    std::vector<std::string> lists;
    bool refused;
  } cases[] = {
      {"a writer; the reader's mark missed by some readings", 0x41,
       lists({writing + reading, writing + the_reader, writing + the_reader}), true},
      {"a writer; the reader's mark in two readings alike, then missed by all", 0x41,
       [&] {
         std::vector<std::string> texts(2, OtherLocks(0) + writing + the_reader + whole_line);
         for (int n = 1; n < 8; ++n) texts.push_back(OtherLocks(n) + writing + reading + whole_line);
         return texts;
       }(),
       true},
      {"a writer; a list of one page", 0x41, {writing + the_reader + whole_line, OtherLocks(0)}, true},
      {"one that denies reading; its own mark given twice by some readings", 0x30,
       lists({reading + reading + denying_read, reading + denying_read, reading + denying_read}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.mode == 0x30) reader.reset();
    g_lock_lists = c.lists;
    g_next_list = 0;
    EXPECT_EQ(platform_->Open(path_, c.mode, &other), c.refused ? kSharingViolation : kOk);
    other.reset();
  }
  close(whole);
}

// The marks lie where every node's program looks for them, 2^62 and the
// three bytes after it, on every machine: a 32-bit one's marks are found
// by a 64-bit one's probe and in the kernel's list of locks, which is what
// the nodes of one board see of each other.
TEST_F(PosixShare, TheMarksLieAtTheSameOffsetsOnEveryMachine) {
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
