// The replacement's fallbacks, each reached through the backend's system
// calls answering as a file system or another program might make them
// answer: a rename or an attribute refused, a hidden name taken, locked
// or too long, a directory that gives up no name, a write that fails.
// Whatever the answer, the target ends with the new bytes, either whole
// (a new file) or written in place (the old file itself, cut to the new
// length), or keeps its old bytes and the code says why; and nothing of
// the replacement stays beside it but what the file system would not let
// go.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "platform/errors.h"
#include "posix_test_support.h"
#include "platform/posix/monotonic.h"
#include "platform/posix/replacement.h"
#include "platform/posix/system_calls.h"
#include "platform/system.h"

namespace qdl::posix {
namespace {

using testing::Listing;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
using qdl::testing::Exists;

const std::string kToday = "today's banner\r\n";
const std::string kYesterday(5000, 'y');  // longer than today's: writing in place must cut it

int Fail(int error) {
  errno = error;
  return -1;
}

// ".<name>.tmp" or ".<name>.<process>.tmp".
bool IsHidden(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* leaf = slash == nullptr ? path : slash + 1;
  const std::size_t n = std::strlen(leaf);
  return leaf[0] == '.' && n > 4 && std::strcmp(leaf + n - 4, ".tmp") == 0;
}

// What the faked calls answer; 0 (false): what the kernel answers.
struct Faults {
  int make_hidden = 0;          // making a hidden file (an open that creates)
  int open_leftover = 0;        // opening what stands at a hidden name
  bool leftover_gone_once = false;  // the first such open: it is gone (ENOENT)
  int open_leftover_writable = 0;   // opening it for writing
  int lstat_hidden = 0;         // looking at a hidden name
  bool leftover_moves = false;  // a hidden name names another file at every second look
  int lock_whole = 0;           // taking an exclusive lock of a whole file
  int test_lock = 0;            // asking for another's lock (F_OFD_GETLK)
  bool marked = false;          // every such question finds another open's share mark
  int linked_twice = 0;         // how many new hidden files say they have two links
  bool keeps_names = false;     // the file system says the directory is append-only
  int statx = 0;
  int rename = 0;
  int unlink_hidden = 0;
  int unlink_target = 0;        // removing what stands at the target's name
  int list_attributes = 0;      // flistxattr; ERANGE: the names grow, then go
  int get_attribute = 0;        // reading an attribute's value (after its size)
  bool grows_once = false;      // a value grows between its size and its reading
  bool given_already = false;   // every file has the old one's attribute already
  int set_attribute = 0;
  int chown = 0;
  int write = 0;
  int truncate = 0;
  int unnamed = 0;              // making an unnamed file (O_TMPFILE)
  int link = 0;                 // linking it at its name
  // The open that makes this file at its name finds another node's banner
  // made there the moment before, and a SIGTERM comes.
  const char* another_first = nullptr;
};
Faults g_faults;

// What the calls did.
struct Counts {
  int hidden_made = 0;
  int attributes_set = 0;
  int hidden_looks = 0;
  int made_fd = -1;  // the last hidden file made
  int directories_asked = 0;  // statx
};
Counts g_counts;

constexpr char kAttribute[] = "user.origin";
constexpr char kAttributeValue[] = "the board";
constexpr ssize_t kAttributeSize = sizeof kAttributeValue - 1;

void FakeCalls(ScopedSystemCalls& calls) {
  calls->open = [](const char* path, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE && g_faults.unnamed != 0) return Fail(g_faults.unnamed);
    if (g_faults.another_first != nullptr && (flags & O_CREAT) != 0 && std::strcmp(path, g_faults.another_first) == 0) {
      WriteFile(path, "another node's");
      raise(SIGTERM);
    }
    if (!IsHidden(path)) return RealSystemCalls().open(path, flags, mode);
    if ((flags & O_CREAT) != 0) {
      if (g_faults.make_hidden != 0) return Fail(g_faults.make_hidden);
      const int fd = RealSystemCalls().open(path, flags, mode);
      if (fd >= 0) {
        ++g_counts.hidden_made;
        g_counts.made_fd = fd;
      }
      return fd;
    }
    if (std::exchange(g_faults.leftover_gone_once, false)) return Fail(ENOENT);
    if (g_faults.open_leftover != 0) return Fail(g_faults.open_leftover);
    if (g_faults.open_leftover_writable != 0 && (flags & O_ACCMODE) != O_RDONLY) {
      return Fail(g_faults.open_leftover_writable);
    }
    return RealSystemCalls().open(path, flags, mode);
  };
  calls->lstat = [](const char* path, struct stat* st) {
    if (!IsHidden(path)) return RealSystemCalls().lstat(path, st);
    if (g_faults.lstat_hidden != 0) return Fail(g_faults.lstat_hidden);
    const int result = RealSystemCalls().lstat(path, st);
    if (result == 0 && g_faults.leftover_moves && ++g_counts.hidden_looks % 2 == 0) ++st->st_ino;
    return result;
  };
  calls->fstat = [](int fd, struct stat* st) {
    const int result = RealSystemCalls().fstat(fd, st);
    if (result == 0 && fd == g_counts.made_fd && g_faults.linked_twice > 0) {
      --g_faults.linked_twice;
      st->st_nlink = 2;
    }
    return result;
  };
  calls->lock = [](int fd, int command, struct flock* lock) {
    if (g_faults.lock_whole != 0 && command == F_OFD_SETLK && lock->l_type == F_WRLCK) {
      return Fail(g_faults.lock_whole);
    }
    if (g_faults.test_lock != 0 && command == F_OFD_GETLK) return Fail(g_faults.test_lock);
    if (g_faults.marked && command == F_OFD_GETLK) {
      lock->l_type = F_RDLCK;  // the range asked about, a mark of another open
      return 0;
    }
    return RealSystemCalls().lock(fd, command, lock);
  };
  calls->statx = [](int dir_fd, const char* path, int flags, unsigned mask, struct statx* st) {
    ++g_counts.directories_asked;
    if (g_faults.statx != 0) return Fail(g_faults.statx);
    const int result = RealSystemCalls().statx(dir_fd, path, flags, mask, st);
    if (result == 0 && g_faults.keeps_names) {
      st->stx_attributes |= STATX_ATTR_APPEND;
      st->stx_attributes_mask |= STATX_ATTR_APPEND;
    }
    return result;
  };
  calls->rename = [](const char* from, const char* to) {
    return g_faults.rename != 0 ? Fail(g_faults.rename) : RealSystemCalls().rename(from, to);
  };
  calls->linkat = [](int from_dir, const char* from, int to_dir, const char* to, int flags) {
    return g_faults.link != 0 ? Fail(g_faults.link) : RealSystemCalls().linkat(from_dir, from, to_dir, to, flags);
  };
  calls->unlink = [](const char* path) {
    if (IsHidden(path) && g_faults.unlink_hidden != 0) return Fail(g_faults.unlink_hidden);
    if (!IsHidden(path) && g_faults.unlink_target != 0) return Fail(g_faults.unlink_target);
    return RealSystemCalls().unlink(path);
  };
  calls->flistxattr = [](int fd, char* names, size_t size) -> ssize_t {
    if (g_faults.list_attributes == ERANGE) return size == 0 ? 0 : Fail(ERANGE);
    if (g_faults.list_attributes != 0) return Fail(g_faults.list_attributes);
    return RealSystemCalls().flistxattr(fd, names, size);
  };
  calls->fgetxattr = [](int fd, const char* name, void* value, size_t size) -> ssize_t {
    if (value != nullptr && g_faults.get_attribute != 0) return Fail(g_faults.get_attribute);
    if (value != nullptr && std::exchange(g_faults.grows_once, false)) return Fail(ERANGE);
    if (g_faults.given_already && std::strcmp(name, kAttribute) == 0) {
      if (value != nullptr) std::memcpy(value, kAttributeValue, std::min<size_t>(size, kAttributeSize));
      return kAttributeSize;
    }
    return RealSystemCalls().fgetxattr(fd, name, value, size);
  };
  calls->fsetxattr = [](int fd, const char* name, const void* value, size_t size, int flags) {
    if (g_faults.set_attribute != 0) return Fail(g_faults.set_attribute);
    ++g_counts.attributes_set;
    return RealSystemCalls().fsetxattr(fd, name, value, size, flags);
  };
  calls->fchown = [](int fd, uid_t uid, gid_t gid) {
    return g_faults.chown != 0 ? Fail(g_faults.chown) : RealSystemCalls().fchown(fd, uid, gid);
  };
  calls->write = [](int fd, const void* bytes, size_t n) -> ssize_t {
    return g_faults.write != 0 ? Fail(g_faults.write) : RealSystemCalls().write(fd, bytes, n);
  };
  calls->ftruncate = [](int fd, off_t length) {
    return g_faults.truncate != 0 ? Fail(g_faults.truncate) : RealSystemCalls().ftruncate(fd, length);
  };
}

// What the calls did to the disk, in order, for the barriers' check: a
// file's bytes written (or cut), a barrier (one file's bytes, or a whole
// file system's), a file given a name.
struct DiskEvent {
  enum Kind { kWrite, kSyncFile, kSyncAll, kName } kind;
  dev_t device = 0;
  ino_t inode = 0;  // the file written, synced or named; 0 for kSyncAll
};
std::vector<DiskEvent> g_disk;
bool g_drop_barriers = false;  // a fault: every barrier answers 0 and does nothing

void RecordFd(DiskEvent::Kind kind, int fd) {
  struct stat st {};
  if (RealSystemCalls().fstat(fd, &st) == 0) g_disk.push_back({kind, st.st_dev, kind == DiskEvent::kSyncAll ? 0 : st.st_ino});
}

void RecordPath(const char* path) {
  struct stat st {};
  if (stat(path, &st) == 0) g_disk.push_back({DiskEvent::kName, st.st_dev, st.st_ino});
}

// The calls that reach the disk recorded, on top of the faked ones.
void RecordDisk(ScopedSystemCalls& calls) {
  static SystemCalls faked;
  faked = *calls.operator->();
  calls->write = [](int fd, const void* bytes, size_t n) -> ssize_t {
    const ssize_t w = faked.write(fd, bytes, n);
    if (w > 0) RecordFd(DiskEvent::kWrite, fd);
    return w;
  };
  calls->ftruncate = [](int fd, off_t length) {
    const int r = faked.ftruncate(fd, length);
    if (r == 0) RecordFd(DiskEvent::kWrite, fd);
    return r;
  };
  calls->fdatasync = [](int fd) {
    if (g_drop_barriers) return 0;
    const int r = faked.fdatasync(fd);
    if (r == 0) RecordFd(DiskEvent::kSyncFile, fd);
    return r;
  };
  calls->fsync = [](int fd) {
    if (g_drop_barriers) return 0;
    const int r = faked.fsync(fd);
    if (r == 0) RecordFd(DiskEvent::kSyncFile, fd);
    return r;
  };
  calls->syncfs = [](int fd) {
    if (g_drop_barriers) return 0;
    const int r = faked.syncfs(fd);
    if (r == 0) RecordFd(DiskEvent::kSyncAll, fd);
    return r;
  };
  calls->rename = [](const char* from, const char* to) {
    const int r = faked.rename(from, to);
    if (r == 0) RecordPath(to);
    return r;
  };
  calls->linkat = [](int from_dir, const char* from, int to_dir, const char* to, int flags) {
    const int r = faked.linkat(from_dir, from, to_dir, to, flags);
    if (r == 0) RecordPath(to);
    return r;
  };
}

// Whether what the disk was told keeps every file whole through a power
// cut at any moment: each file named (renamed over the banner, or linked
// at its name) after a barrier that covers its last write; each file
// written and not named (in place) covered after its last write; and the
// last name followed by a barrier of its file system. Empty when so, else
// what is wrong.
std::string BarrierFault() {
  const auto covered = [](std::size_t from, std::size_t to, const DiskEvent& file) {
    for (std::size_t i = from; i < to; ++i) {
      const DiskEvent& e = g_disk[i];
      if (e.device != file.device) continue;
      if (e.kind == DiskEvent::kSyncAll || (e.kind == DiskEvent::kSyncFile && e.inode == file.inode)) return true;
    }
    return false;
  };
  std::size_t last_name = g_disk.size();
  for (std::size_t i = 0; i < g_disk.size(); ++i) {
    const DiskEvent& e = g_disk[i];
    if (e.kind != DiskEvent::kWrite) {
      if (e.kind == DiskEvent::kName) last_name = i;
      continue;
    }
    // Its next write, or its name, whichever comes first.
    std::size_t end = g_disk.size();
    for (std::size_t j = i + 1; j < g_disk.size(); ++j) {
      const DiskEvent& later = g_disk[j];
      if (later.inode != e.inode || later.device != e.device) continue;
      if (later.kind == DiskEvent::kWrite) {
        end = 0;  // not the last write: the next one answers for it
        break;
      }
      if (later.kind == DiskEvent::kName) {
        end = j;
        break;
      }
    }
    if (end == 0) continue;
    if (!covered(i + 1, end, e)) {
      return end == g_disk.size() ? "a file written in place with no barrier after it"
                                  : "a file named before a barrier covered its bytes";
    }
  }
  if (last_name < g_disk.size() && !covered(last_name + 1, g_disk.size(), g_disk[last_name])) {
    return "the last name with no barrier after it";
  }
  return {};
}

ino_t Inode(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// What the target holds after the replacement.
enum class Outcome {
  kWhole,    // today's bytes in a new file
  kInPlace,  // today's bytes in the old file
  kMade,     // today's bytes in a file made at the name, where there was none
  kOld,      // yesterday's bytes, untouched
  kStarted,  // the old file, beginning with today's bytes
  kNone,     // no file
};

struct Result {
  Outcome outcome;
  int code = kOk;
};

// What stays beside the target.
enum Left : unsigned { kNothing = 0, kHidden = 1, kOwnHidden = 2 };

class Fallbacks : public ::testing::Test {
 protected:
  Fallbacks() {
    g_faults = {};
    g_counts = {};
    g_disk.clear();
    g_drop_barriers = false;
    FakeCalls(calls_);
    RecordDisk(calls_);
  }

  // Replaces the target through the platform; the code of the first step
  // that fails.
  int Replace(const std::string& path) {
    std::unique_ptr<OsFile> file;
    int code = platform_->Replace(path, 0x41, &file);
    if (code == kOk) code = WriteToday(*file);
    std::string failed;
    const int finished = platform_->FinishReplacements(&failed);
    return code != kOk ? code : finished;
  }

  static int WriteToday(OsFile& file) {
    std::size_t put = 0;
    const int code = file.Write(kToday.data(), kToday.size(), &put);
    return code == kOk ? file.Close() : code;
  }

  // The target as a run of its own finds it, held as the platform holds
  // it, for a replacement started directly.
  ReplaceTarget Target(const std::string& path) const {
    ReplaceTarget target;
    target.path = path;
    target.old_fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (target.old_fd >= 0) fstat(target.old_fd, &target.old);
    target.euid = geteuid();
    target.egid = getegid();
    return target;
  }

  static void ExpectOutcome(const std::string& path, ino_t old_inode, Outcome outcome) {
    const ino_t now = Inode(path);
    const std::string bytes = now == 0 ? std::string() : ReadFile(path);
    switch (outcome) {
      case Outcome::kWhole:
        EXPECT_NE(now, old_inode);
        EXPECT_EQ(bytes, kToday);
        break;
      case Outcome::kInPlace:
        EXPECT_EQ(now, old_inode);
        EXPECT_EQ(bytes, kToday);
        break;
      case Outcome::kMade:
        EXPECT_NE(now, 0u);
        EXPECT_EQ(bytes, kToday);
        break;
      case Outcome::kOld:
        EXPECT_EQ(now, old_inode);
        EXPECT_EQ(bytes, kYesterday);
        break;
      case Outcome::kStarted:
        EXPECT_EQ(now, old_inode);
        EXPECT_EQ(bytes.substr(0, kToday.size()), kToday);
        break;
      case Outcome::kNone:
        EXPECT_EQ(now, 0u);
        break;
    }
  }

  std::string Expected(unsigned left, bool target) const {
    std::string names;
    if ((left & kOwnHidden) != 0) names = ".FL00001.ASC." + std::to_string(getpid()) + ".tmp";
    if ((left & kHidden) != 0) names += std::string(names.empty() ? "" : " ") + ".FL00001.ASC.tmp";
    if (target) names += std::string(names.empty() ? "" : " ") + "FL00001.ASC";
    return names;
  }

  void Clear() const {
    std::filesystem::remove(banner_);
    std::filesystem::remove(hidden_);
    std::filesystem::remove(HiddenNameFor(banner_, getpid()));
  }

  ScopedSystemCalls calls_;
  TempDir dir_;
  std::string banner_ = dir_ / "FL00001.ASC";
  std::string hidden_ = HiddenNameFor(banner_);
  std::unique_ptr<Platform> platform_ = testing::MakeTestPlatform();
  bool attributes_ = setxattr(dir_.path().c_str(), "user.probe", "1", 1, 0) == 0;
};

enum class Leftover { kNone, kFresh, kLongAgo };

// Each answer once with yesterday's banner there (5,000 bytes, with an
// extended attribute where the file system has them) and once where the
// area has no banner yet.
TEST_F(Fallbacks, EveryAnswerOfTheSystemEndsWithTheBannerWholeOrWrittenInPlace) {
  const struct Case {
    const char* name;
    Faults faults;
    Result with_old, without_old;
    Leftover leftover = Leftover::kNone;  // the run's own file at the hidden name, from a kill
    unsigned left = kNothing;
    bool attributes_given = true;  // the old one's attribute on a new file
    unsigned left_with_old = kNothing;  // and where yesterday's banner was there
  } cases[] = {
      {"nothing in the way", {}, {Outcome::kWhole}, {Outcome::kWhole}},
      {"a file system that cannot say what a directory lets go", {.statx = ENOSYS}, {Outcome::kWhole},
       {Outcome::kWhole}},
      {"an append-only directory", {.keeps_names = true}, {Outcome::kInPlace}, {Outcome::kMade}},
      {"the rename refused", {.rename = EPERM}, {Outcome::kInPlace}, {Outcome::kMade}},
      {"the rename refused, the hidden file kept", {.rename = EPERM, .unlink_hidden = EPERM}, {Outcome::kInPlace},
       {Outcome::kMade}, Leftover::kNone, kHidden},
      {"no hidden name: the path too long", {.make_hidden = ENAMETOOLONG}, {Outcome::kInPlace}, {Outcome::kMade}},
      {"no hidden name: an immutable directory", {.make_hidden = EPERM}, {Outcome::kInPlace}, {Outcome::kMade}},
      {"no hidden name: a directory that takes no new names", {.make_hidden = EACCES}, {Outcome::kInPlace},
       {Outcome::kNone, kAccessDenied}},
      {"no hidden name: a full disk", {.make_hidden = ENOSPC}, {Outcome::kInPlace}, {Outcome::kNone, kDiskFull}},
      {"no hidden name, no unnamed file", {.make_hidden = ENAMETOOLONG, .unnamed = EOPNOTSUPP},
       {Outcome::kInPlace}, {Outcome::kMade}},
      {"no hidden name, no link to the unnamed file", {.make_hidden = ENAMETOOLONG, .link = ENOENT},
       {Outcome::kInPlace}, {Outcome::kMade}},
      {"every new hidden file locked by another at once", {.lock_whole = EAGAIN}, {Outcome::kInPlace},
       {Outcome::kMade}, Leftover::kNone, kHidden | kOwnHidden},
      {"a new hidden file given another name meanwhile", {.linked_twice = 1}, {Outcome::kWhole}, {Outcome::kWhole}},
      {"a file system without locks", {.lock_whole = EINVAL}, {Outcome::kWhole}, {Outcome::kWhole}},
      {"a kill's leftover", {}, {Outcome::kWhole}, {Outcome::kWhole}, Leftover::kFresh},
      {"a kill's leftover, gone meanwhile", {.leftover_gone_once = true}, {Outcome::kWhole}, {Outcome::kWhole},
       Leftover::kFresh},
      {"a kill's leftover that cannot be looked at", {.lstat_hidden = EIO}, {Outcome::kWhole}, {Outcome::kWhole},
       Leftover::kFresh, kHidden},
      {"a leftover only to be read, unlocked", {.open_leftover_writable = EACCES}, {Outcome::kWhole},
       {Outcome::kWhole}, Leftover::kFresh},
      {"a leftover only to be read, without locks", {.open_leftover_writable = EACCES, .test_lock = EINVAL},
       {Outcome::kWhole}, {Outcome::kWhole}, Leftover::kFresh, kHidden},
      {"a leftover not to be opened, long ago", {.open_leftover = EACCES}, {Outcome::kWhole}, {Outcome::kWhole},
       Leftover::kLongAgo},
      {"a leftover not to be opened, fresh", {.open_leftover = EACCES}, {Outcome::kWhole}, {Outcome::kWhole},
       Leftover::kFresh, kHidden},
      {"a leftover not to be opened for another reason", {.open_leftover = EIO}, {Outcome::kWhole},
       {Outcome::kWhole}, Leftover::kFresh, kHidden},
      {"a leftover replaced at every look", {.leftover_moves = true}, {Outcome::kWhole}, {Outcome::kWhole},
       Leftover::kFresh, kHidden},
      {"a leftover without locks, fresh", {.lock_whole = EINVAL}, {Outcome::kWhole}, {Outcome::kWhole},
       Leftover::kFresh, kHidden},
      {"a leftover without locks, long ago", {.lock_whole = EINVAL}, {Outcome::kWhole}, {Outcome::kWhole},
       Leftover::kLongAgo},
      {"a leftover the directory keeps", {.unlink_hidden = EPERM}, {Outcome::kInPlace}, {Outcome::kMade},
       Leftover::kFresh, kHidden},
      {"a leftover another program keeps", {.unlink_hidden = EBUSY}, {Outcome::kWhole}, {Outcome::kWhole},
       Leftover::kFresh, kHidden},
      {"attributes unknown to the file system", {.list_attributes = ENOTSUP}, {Outcome::kWhole},
       {Outcome::kWhole}, Leftover::kNone, kNothing, false},
      {"attributes that cannot be listed", {.list_attributes = EIO}, {Outcome::kInPlace}, {Outcome::kWhole}},
      {"attribute names that grow, then go", {.list_attributes = ERANGE}, {Outcome::kWhole}, {Outcome::kWhole},
       Leftover::kNone, kNothing, false},
      {"an attribute that cannot be read", {.get_attribute = EIO}, {Outcome::kInPlace}, {Outcome::kWhole}},
      {"an attribute that grows once while it is read", {.grows_once = true}, {Outcome::kWhole},
       {Outcome::kWhole}},
      {"an attribute that grows at every reading", {.get_attribute = ERANGE}, {Outcome::kInPlace},
       {Outcome::kWhole}},
      {"an attribute the new file has already", {.given_already = true}, {Outcome::kWhole}, {Outcome::kWhole},
       Leftover::kNone, kNothing, false},
      {"an attribute the system refuses", {.set_attribute = EPERM}, {Outcome::kInPlace}, {Outcome::kWhole}},
      {"an attribute refused, the hidden file kept", {.unlink_hidden = EPERM, .set_attribute = EPERM},
       {Outcome::kInPlace}, {Outcome::kWhole}, Leftover::kNone, kNothing, true, kHidden},
      {"a failed write", {.write = ENOSPC}, {Outcome::kOld, kDiskFull}, {Outcome::kNone, kDiskFull}},
      {"a failed write in place", {.make_hidden = ENAMETOOLONG, .write = ENOSPC}, {Outcome::kOld, kDiskFull},
       {Outcome::kNone, kDiskFull}},
      {"a failed cut in place", {.make_hidden = ENAMETOOLONG, .truncate = EIO},
       {Outcome::kStarted, kGeneralFailure}, {Outcome::kMade}},
  };
  for (const Case& c : cases) {
    for (const bool old : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (old ? ", yesterday's banner there" : ", no banner yet"));
      const Result& expected = old ? c.with_old : c.without_old;
      if (old) {
        WriteFile(banner_, kYesterday);
        if (attributes_) {
          ASSERT_EQ(setxattr(banner_.c_str(), kAttribute, kAttributeValue, kAttributeSize, 0), 0);
        } else if (c.faults.get_attribute != 0 || c.faults.set_attribute != 0) {
          continue;  // what the case shows takes an attribute
        }
      }
      if (c.leftover != Leftover::kNone) {
        WriteFile(hidden_, "a killed run's");
        const timespec long_ago[2] = {{946684800, 0}, {946684800, 0}};
        if (c.leftover == Leftover::kLongAgo) {
          ASSERT_EQ(utimensat(AT_FDCWD, hidden_.c_str(), long_ago, 0), 0);
        }
      }
      const ino_t before = Inode(banner_);
      g_counts = {};
      g_faults = c.faults;
      platform_ = testing::MakeTestPlatform();  // a run of its own: nothing learnt before
      g_disk.clear();
      EXPECT_EQ(Replace(banner_), expected.code);
      g_faults = {};
      // Done, it is on the disk (a failure ends the run, which says so).
      if (expected.code == kOk) {
        EXPECT_EQ(BarrierFault(), "");
      }
      ExpectOutcome(banner_, before, expected.outcome);
      EXPECT_EQ(Listing(dir_.path()),
                Expected(c.left | (old ? c.left_with_old : kNothing), expected.outcome != Outcome::kNone));
      if (c.faults.keeps_names) {
        EXPECT_EQ(g_counts.hidden_made, 0);
      }
      if (old && attributes_ && expected.outcome == Outcome::kWhole) {
        EXPECT_EQ(getxattr(banner_.c_str(), kAttribute, nullptr, 0), c.attributes_given ? kAttributeSize : -1);
        EXPECT_EQ(g_counts.attributes_set, c.attributes_given ? 1 : 0);
      }
      Clear();
    }
  }
}

// The check above sees a barrier that is left out: the same ways with
// every barrier answering 0 and doing nothing.
TEST_F(Fallbacks, ABannerWithoutItsBarrierIsSeen) {
  g_drop_barriers = true;
  for (const Faults& faults : {Faults{}, Faults{.make_hidden = ENAMETOOLONG}}) {
    for (const bool old : {true, false}) {
      Clear();
      if (old) WriteFile(banner_, kYesterday);
      g_faults = faults;
      platform_ = testing::MakeTestPlatform();
      g_disk.clear();
      EXPECT_EQ(Replace(banner_), kOk);
      EXPECT_NE(BarrierFault(), "");
      EXPECT_EQ(ReadFile(banner_), kToday);
    }
  }
}

// A hidden file that the directory keeps (neither renamed over the banner
// nor removed, as in an append-only directory whose file system does not
// say so) is the last: the run writes every later banner of that
// directory in place, and so does the next run, which cannot remove it.
TEST_F(Fallbacks, AfterAHiddenFileTheDirectoryKeptNoOtherIsMade) {
  const std::string second = dir_ / "FL00002.ASC";
  WriteFile(banner_, kYesterday);
  WriteFile(second, kYesterday);
  g_faults.rename = EPERM;
  g_faults.unlink_hidden = EPERM;
  EXPECT_EQ(Replace(banner_), kOk);
  EXPECT_EQ(Replace(second), kOk);
  EXPECT_EQ(Replace(dir_ / "FL00003.ASC"), kOk);
  EXPECT_EQ(g_counts.hidden_made, 1);
  platform_ = testing::MakeTestPlatform();  // the next run
  EXPECT_EQ(Replace(banner_), kOk);
  EXPECT_EQ(Replace(second), kOk);
  EXPECT_EQ(g_counts.hidden_made, 1);
  for (const std::string& path : {banner_, second, dir_ / "FL00003.ASC"}) EXPECT_EQ(ReadFile(path), kToday);
  EXPECT_EQ(Listing(dir_.path()), ".FL00001.ASC.tmp FL00001.ASC FL00002.ASC FL00003.ASC");
}

// The banners of one directory in a row ask the file system what the
// directory lets go once; a moment later it is asked again, and a
// directory made append-only meanwhile takes no further hidden file.
TEST_F(Fallbacks, WhatADirectoryLetsGoIsAskedOnceAMoment) {
  const std::string other = dir_ / "other";
  testing::MakeDir(other);
  EXPECT_EQ(Replace(banner_), kOk);
  EXPECT_EQ(Replace(dir_ / "FL00002.ASC"), kOk);
  EXPECT_EQ(g_counts.directories_asked, 1);
  EXPECT_EQ(Replace(other + "/FL00003.ASC"), kOk);  // another directory: asked at once
  EXPECT_EQ(g_counts.directories_asked, 2);
  EXPECT_EQ(g_counts.hidden_made, 3);

  g_faults.keeps_names = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(kFreshMs + 50));
  EXPECT_EQ(Replace(other + "/FL00004.ASC"), kOk);
  EXPECT_EQ(g_counts.directories_asked, 3);
  EXPECT_EQ(g_counts.hidden_made, 3);
  EXPECT_EQ(ReadFile(other + "/FL00004.ASC"), kToday);
  EXPECT_EQ(Listing(other), "FL00003.ASC FL00004.ASC");
}

// What the run's identity decides: the old file of another user, to a
// run that is not root, and a group that the system will not give the
// new file, are written in place; another user's leftover that such a
// run may not remove leaves it a name of its own.
TEST_F(Fallbacks, WhatANewFileCouldNotKeepIsWrittenInPlace) {
  const struct Case {
    const char* name;
    void (*change)(ReplaceTarget& target);
    int chown;
    Outcome outcome;
  } cases[] = {
      {"another user's file", [](ReplaceTarget& t) { t.euid = t.old.st_uid + 1; }, 0, Outcome::kInPlace},
      {"a group the run is no member of", [](ReplaceTarget& t) { t.egid = t.old.st_gid + 1; }, EPERM,
       Outcome::kInPlace},
      {"a group the run may give", [](ReplaceTarget& t) { t.egid = t.old.st_gid + 1; }, 0, Outcome::kWhole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(banner_, kYesterday);
    const ino_t before = Inode(banner_);
    ReplaceTarget target = Target(banner_);
    c.change(target);
    g_faults.chown = c.chown;
    std::unique_ptr<OsFile> file;
    ASSERT_EQ(StartReplacement(std::move(target), &file), kOk);
    EXPECT_EQ(WriteToday(*file), kOk);
    ExpectOutcome(banner_, before, c.outcome);
    EXPECT_EQ(Listing(dir_.path()), "FL00001.ASC");
  }

  Clear();
  WriteFile(hidden_, "another user's, fresh");
  ReplaceTarget target = Target(banner_);
  target.euid = geteuid() + 1;
  g_faults.unlink_hidden = EPERM;  // as a sticky directory refuses another's file
  g_counts = {};
  std::unique_ptr<OsFile> file;
  ASSERT_EQ(StartReplacement(std::move(target), &file), kOk);
  EXPECT_EQ(WriteToday(*file), kOk);
  EXPECT_EQ(ReadFile(banner_), kToday);
  EXPECT_EQ(g_counts.hidden_made, 1);  // the process's own, renamed into place
  EXPECT_EQ(Listing(dir_.path()), ".FL00001.ASC.tmp FL00001.ASC");
}

// A file made at the banner's name is made when its bytes are ready:
// until then there is none, and the run that drops it or cannot write it
// leaves none; a file closed twice says so; a rename refused where the
// name can take no file either keeps the rename's code and nothing else.
TEST_F(Fallbacks, WhatIsMadeAtTheNameIsWrittenWholeOrGoes) {
  std::string failed;
  for (const int unnamed : {0, EOPNOTSUPP}) {
    SCOPED_TRACE(unnamed == 0 ? "made unnamed, then linked" : "made at the name");
    Clear();
    g_faults = {};
    g_faults.make_hidden = ENAMETOOLONG;
    g_faults.unnamed = unnamed;
    std::unique_ptr<OsFile> file;
    ASSERT_EQ(platform_->Replace(banner_, 0x41, &file), kOk);
    std::size_t put = 0;
    ASSERT_EQ(file->Write(kToday.data(), kToday.size(), &put), kOk);
    EXPECT_FALSE(Exists(banner_));
    file.reset();
    EXPECT_EQ(platform_->FinishReplacements(&failed), kOk);
    EXPECT_EQ(Listing(dir_.path()), "");

    ASSERT_EQ(platform_->Replace(banner_, 0x41, &file), kOk);
    EXPECT_EQ(WriteToday(*file), kOk);
    EXPECT_EQ(file->Close(), kInvalidHandle);
    EXPECT_EQ(platform_->FinishReplacements(&failed), kOk);
    EXPECT_EQ(ReadFile(banner_), kToday);
    WriteFile(banner_, kYesterday);
    ASSERT_EQ(platform_->Replace(banner_, 0x41, &file), kOk);
    EXPECT_EQ(WriteToday(*file), kOk);
    EXPECT_EQ(file->Close(), kInvalidHandle);
    g_faults = {};
    ASSERT_EQ(platform_->Replace(banner_, 0x41, &file), kOk);
    EXPECT_EQ(WriteToday(*file), kOk);
    EXPECT_EQ(file->Close(), kInvalidHandle);
    EXPECT_EQ(platform_->FinishReplacements(&failed), kOk);
    EXPECT_EQ(ReadFile(banner_), kToday);
  }

  // Another node that made a banner of the name meanwhile keeps it.
  Clear();
  g_faults.make_hidden = ENAMETOOLONG;
  {
    std::unique_ptr<OsFile> file;
    ASSERT_EQ(platform_->Replace(banner_, 0x41, &file), kOk);
    WriteFile(banner_, "another node's");
    EXPECT_EQ(WriteToday(*file), kOk);
    EXPECT_EQ(platform_->FinishReplacements(&failed), kOk);
    EXPECT_EQ(ReadFile(banner_), "another node's");
  }

  // Another node that opened the file made at the name at once, with a
  // share mode that excludes writing, has it.
  Clear();
  std::unique_ptr<OsFile> file;
  g_faults.make_hidden = ENAMETOOLONG;
  g_faults.unnamed = EOPNOTSUPP;
  g_faults.marked = true;
  EXPECT_EQ(Replace(banner_), kAccessDenied);
  EXPECT_EQ(ReadFile(banner_), "");
  g_faults.marked = false;

  // A FIFO at the name is replaced by the file made there, never opened,
  // and stays where it cannot be removed.
  Clear();
  ASSERT_EQ(mkfifo(banner_.c_str(), 0644), 0);
  g_faults = {};
  g_faults.make_hidden = ENAMETOOLONG;
  g_faults.unlink_target = EPERM;
  EXPECT_EQ(Replace(banner_), kAccessDenied);
  struct stat st {};
  ASSERT_EQ(lstat(banner_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  g_faults.unlink_target = 0;
  EXPECT_EQ(Replace(banner_), kOk);
  EXPECT_EQ(ReadFile(banner_), kToday);

  Clear();
  testing::MakeDir(banner_);
  ReplaceTarget target = Target(banner_);
  g_faults = {};
  g_faults.rename = EISDIR;
  ASSERT_EQ(StartReplacement(std::move(target), &file), kOk);
  EXPECT_EQ(WriteToday(*file), kAccessDenied);
  EXPECT_EQ(Listing(dir_.path()), "FL00001.ASC");
}

// A signal that ends the run while a banner is made at its name removes
// only a file the run made: another node's banner that took the name the
// moment before stays.
TEST_F(Fallbacks, ASignalNeverRemovesAnotherNodesBannerOfTheName) {
  const qdl::testing::ChildOutcome child = qdl::testing::RunInChild(
      [this] {
        g_faults.make_hidden = ENAMETOOLONG;
        g_faults.unnamed = EOPNOTSUPP;  // made at the name
        g_faults.another_first = banner_.c_str();
        platform_ = testing::MakeTestPlatform();  // the signal handlers
        Replace(banner_);
        return 0;
      },
      30);
  EXPECT_EQ(child.status.signal, SIGTERM) << qdl::testing::Describe(child.status);
  EXPECT_EQ(ReadFile(banner_), "another node's");
}

// A target named without its directory lies in the current one.
TEST_F(Fallbacks, ATargetOfTheCurrentDirectory) {
  const std::string here = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  g_faults.keeps_names = true;
  ReplaceTarget target = Target("FL00001.ASC");
  std::unique_ptr<OsFile> file;
  EXPECT_EQ(StartReplacement(std::move(target), &file), kOk);
  EXPECT_EQ(WriteToday(*file), kOk);
  std::filesystem::current_path(here);
  EXPECT_EQ(ReadFile(banner_), kToday);
  EXPECT_EQ(g_counts.hidden_made, 0);
}

}  // namespace
}  // namespace qdl::posix
