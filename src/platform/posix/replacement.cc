#include "platform/posix/replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <utility>

#include "platform/errors.h"
#include "platform/posix/error_map.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/restore_signal.h"
#include "platform/posix/sleep.h"

namespace qdl::posix {

namespace {

constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kNewFileMode = 0666;  // less the umask
// Without locks, a hidden file this old is no node's work in progress.
constexpr time_t kStaleSeconds = 60;
// How long another node's hidden file is waited for to go.
constexpr int kBusyWaitMs = 2000;
constexpr int kBusyStepMs = 10;
constexpr int kAttempts = 8;

bool g_no_locks = false;

enum class Lock { kHeld, kBusy, kNone };

// The exclusive lock on the whole hidden file, for as long as it is open:
// what says that a live node writes it.
Lock LockWhole(int fd) {
  if (g_no_locks) return Lock::kNone;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return Lock::kHeld;
  return errno == EAGAIN || errno == EACCES ? Lock::kBusy : Lock::kNone;
}

enum class Leftover { kGone, kBusy };

// A hidden file found where ours would go: a kill's leftover is removed,
// another node's file in the making is left to it. Anything else in the
// hidden name's place (a link, a FIFO) is removed.
int ClearLeftover(const std::string& hidden, Leftover* result) {
  *result = Leftover::kGone;
  const int fd = open(hidden.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return 0;
    if (errno != ELOOP && errno != ENXIO) return errno;
    return unlink(hidden.c_str()) == 0 || errno == ENOENT ? 0 : errno;
  }
  const Lock lock = LockWhole(fd);
  struct stat mine {}, there {};
  int error = 0;
  if (lock == Lock::kBusy) {
    *result = Leftover::kBusy;
  } else if (fstat(fd, &mine) != 0) {
    error = errno;
  } else if (lstat(hidden.c_str(), &there) == 0 && mine.st_dev == there.st_dev &&
             mine.st_ino == there.st_ino) {
    // Still the file the name holds, and nobody holds it: a leftover.
    // Without locks only its age tells.
    if (lock == Lock::kNone && S_ISREG(mine.st_mode) &&
        time(nullptr) - mine.st_mtime <= kStaleSeconds) {
      *result = Leftover::kBusy;
    } else if (unlink(hidden.c_str()) != 0 && errno != ENOENT) {
      error = errno;
    }
  }
  close(fd);
  return error;
}

// The hidden file, made exclusively and locked. A name that another
// replacement takes or clears in the moment between our open and our lock
// is left to it, and the attempt made again.
int CreateHidden(const std::string& hidden, mode_t perms, int* fd) {
  int waited_ms = 0;
  for (int attempt = 0; attempt < kAttempts;) {
    SetSignalTempPath(hidden.c_str());
    *fd = open(hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, perms);
    if (*fd >= 0) {
      SetSignalTempFd(*fd);
      struct stat st {};
      if (LockWhole(*fd) != Lock::kBusy && fstat(*fd, &st) == 0 && st.st_nlink == 1) return 0;
      ClearSignalTempPath();
      close(*fd);
      *fd = -1;
      ++attempt;
      continue;
    }
    const int error = errno;
    ClearSignalTempPath();
    if (error != EEXIST) return error;
    Leftover leftover = Leftover::kGone;
    if (const int cleared = ClearLeftover(hidden, &leftover); cleared != 0) return cleared;
    if (leftover == Leftover::kGone) {
      ++attempt;
    } else if (waited_ms >= kBusyWaitMs) {
      return EEXIST;
    } else {
      SleepMilliseconds(kBusyStepMs);
      waited_ms += kBusyStepMs;
    }
  }
  return EEXIST;
}

// The old file's group, and for root its owner, where the system allows;
// refused, the new file keeps the program's.
void KeepOwner(int fd, const ReplaceTarget& target) {
  const bool root = target.euid == 0;
  const uid_t uid = root && target.old.st_uid != target.euid ? target.old.st_uid : static_cast<uid_t>(-1);
  const gid_t gid = target.old.st_gid != target.egid ? target.old.st_gid : static_cast<gid_t>(-1);
  if (uid == static_cast<uid_t>(-1) && gid == static_cast<gid_t>(-1)) return;
  if (fchown(fd, uid, gid) != 0) {
    // Refused: the new file keeps the program's.
  }
}

class ReplacementFile final : public OsFile {
 public:
  ReplacementFile(ReplaceTarget target, std::string hidden, int fd)
      : target_(std::move(target)),
        hidden_(std::move(hidden)),
        file_(fd, /*can_read=*/false, /*can_write=*/true) {}
  ~ReplacementFile() override { Discard(); }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  int Read(void* buffer, std::size_t n, std::size_t* got) override { return file_.Read(buffer, n, got); }
  // The first write allocates its blocks before it writes: ext4 then has
  // nothing left to allocate at the rename, and does not hold the rename
  // to start the file's writeback there (about a third of a run's time);
  // the bytes reach the disk with the system's usual writeback. Where the
  // file system cannot allocate ahead, the write goes on as it is.
  int Write(const void* buffer, std::size_t n, std::size_t* put) override {
    if (!allocated_ && n > 0) {
      allocated_ = true;
      static_cast<void>(fallocate(file_.fd(), 0, 0, static_cast<off_t>(n)));
    }
    return file_.Write(buffer, n, put);
  }
  int Seek(std::uint64_t position) override { return file_.Seek(position); }
  int SeekEnd(std::uint64_t* position) override { return file_.SeekEnd(position); }
  int Size(std::uint64_t* size) override { return file_.Size(size); }
  int Truncate(std::uint64_t size) override { return file_.Truncate(size); }

  // Puts the new file in the target's place. Nobody but this file's
  // holder removes or renames the hidden name while it holds the lock.
  int Close() override {
    if (done_) return kInvalidHandle;
    if (rename(hidden_.c_str(), target_.path.c_str()) != 0) {
      const int error = errno;
      Discard();
      return ErrnoCode(error);
    }
    ClearSignalTempPath();  // the name is the banner's now
    done_ = true;
    const int closed = file_.Close();
    ReleaseOld();
    if (target_.on_new_name) target_.on_new_name();
    return closed;
  }

 private:
  void Discard() {
    if (done_) return;
    done_ = true;
    ClearSignalTempPath();
    unlink(hidden_.c_str());
    static_cast<void>(file_.Close());
    ReleaseOld();
  }

  void ReleaseOld() {
    if (target_.old_fd >= 0) close(target_.old_fd);
    target_.old_fd = -1;
  }

  ReplaceTarget target_;
  std::string hidden_;
  PosixFile file_;
  bool allocated_ = false;
  bool done_ = false;
};

}  // namespace

std::string HiddenNameFor(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::size_t leaf = slash == std::string::npos ? 0 : slash + 1;
  return target.substr(0, leaf) + "." + target.substr(leaf) + ".tmp";
}

void UseNoLocks(bool none) { g_no_locks = none; }

int StartReplacement(ReplaceTarget target, std::unique_ptr<OsFile>* file) {
  file->reset();
  const mode_t perms = target.old_fd >= 0 ? (target.old.st_mode & kPermissionBits)
                                          : (kNewFileMode & ~target.umask);
  int fd = -1;
  std::string hidden = HiddenNameFor(target.path);
  const int error = CreateHidden(hidden, perms, &fd);
  if (error != 0) {
    if (target.old_fd >= 0) close(target.old_fd);
    return ErrnoCode(error, Missing::kPath);
  }
  // The umask took bits the old file had: they go back.
  if ((perms & target.umask) != 0) static_cast<void>(fchmod(fd, perms));
  if (target.old_fd >= 0) KeepOwner(fd, target);
  *file = std::make_unique<ReplacementFile>(std::move(target), std::move(hidden), fd);
  return kOk;
}

}  // namespace qdl::posix
