#include "platform/posix/replacement.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string_view>
#include <utility>

#include "platform/errors.h"
#include "platform/held_file.h"
#include "platform/posix/error_map.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/restore_signal.h"

namespace qdl::posix {

namespace {

constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kNewFileMode = 0666;  // less the umask
// Without locks, a hidden file this old is no node's work in progress.
constexpr time_t kStaleSeconds = 60;
constexpr int kAttempts = 8;
// The longest name a directory takes (NAME_MAX of Linux's file systems).
constexpr std::size_t kLongestName = 255;

bool g_no_locks = false;

// Who holds a hidden file's lock: nobody else (this open took it, or it
// could only look and found none), another open (a live node writes the
// file), or nobody can tell (no locks on this file system).
enum class Lock { kFree, kBusy, kNone };

// The exclusive lock on the whole hidden file, for as long as it is open:
// what says that a live node writes it.
Lock LockWhole(int fd) {
  if (g_no_locks) return Lock::kNone;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return Lock::kFree;
  return errno == EAGAIN || errno == EACCES ? Lock::kBusy : Lock::kNone;
}

// The same question through a descriptor that may only look (another
// user's file, open for reading).
Lock TestWhole(int fd) {
  if (g_no_locks) return Lock::kNone;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return Lock::kNone;
  return lock.l_type == F_UNLCK ? Lock::kFree : Lock::kBusy;
}

bool Stale(const struct stat& st) { return time(nullptr) - st.st_mtime > kStaleSeconds; }

// unlink needs no open, only leave to write the directory: a directory in
// the name's place, or another's file in a sticky directory, stays.
bool Remove(const std::string& path) { return unlink(path.c_str()) == 0 || errno == ENOENT; }

// What stands at the hidden name: a kill's leftover is removed, another
// user's too where the directory allows it; a live node's file in the
// making, and anything that cannot be removed, stays. True when the name
// is free now (or was taken and cleared by another in the meantime).
bool ClearLeftover(const std::string& hidden) {
  struct stat there {};
  if (lstat(hidden.c_str(), &there) != 0) return errno == ENOENT;
  // A link, a FIFO, a socket or a device is nobody's work in progress; it
  // is never opened.
  if (!S_ISREG(there.st_mode)) return Remove(hidden);
  int fd = open(hidden.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  const bool writable = fd >= 0;
  if (!writable && (errno == EACCES || errno == EPERM)) {
    fd = open(hidden.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  }
  if (fd < 0) {
    if (errno != EACCES && errno != EPERM) return errno == ENOENT || errno == ELOOP;  // changed meanwhile
    // Another user's file that may not be opened at all: its age tells.
    return Stale(there) && Remove(hidden);
  }
  const Lock lock = writable ? LockWhole(fd) : TestWhole(fd);
  bool free = lock != Lock::kBusy;
  struct stat mine {};
  if (free && fstat(fd, &mine) == 0 && lstat(hidden.c_str(), &there) == 0 && mine.st_dev == there.st_dev &&
      mine.st_ino == there.st_ino) {
    // Still the file the name holds, and nobody holds it: a leftover.
    // Without locks only its age tells.
    free = !(lock == Lock::kNone && !Stale(mine)) && Remove(hidden);
  }
  close(fd);
  return free;
}

// The hidden file, made exclusively and locked. A name that another
// replacement takes or clears in the moment between our open and our lock
// is left to it, and the attempt made again. EEXIST: the name is taken by
// something that stays there, or by a live node.
int CreateHidden(const std::string& hidden, mode_t perms, int* fd) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    SetSignalTempPath(hidden.c_str());
    *fd = open(hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, perms);
    if (*fd >= 0) {
      SetSignalTempFd(*fd);
      struct stat st {};
      if (LockWhole(*fd) != Lock::kBusy && fstat(*fd, &st) == 0 && st.st_nlink == 1) return 0;
      ClearSignalTempPath();
      close(*fd);
      *fd = -1;
      continue;
    }
    const int error = errno;
    ClearSignalTempPath();
    if (error != EEXIST) return error;
    if (!ClearLeftover(hidden)) return EEXIST;
  }
  return EEXIST;
}

// The value of one extended attribute; false when the file has none.
bool GetAttribute(int fd, const char* name, std::string* value) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const ssize_t size = fgetxattr(fd, name, nullptr, 0);
    if (size < 0) return false;
    value->resize(static_cast<std::size_t>(size));
    const ssize_t got = fgetxattr(fd, name, value->data(), value->size());
    if (got >= 0) {
      value->resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // ERANGE: it grew meanwhile
  }
  return false;
}

// The old file's extended attributes (its ACL among them) on the new file,
// each unless the system gave it the same already (an ACL inherited from
// the directory, a label). False when one cannot be given, or not read.
// Most files have none: one call.
bool KeepAttributes(int from, int to) {
  char few[1024];
  std::string many;
  const char* names = few;
  ssize_t size = flistxattr(from, few, sizeof few);
  if (size < 0 && errno == ERANGE) {
    size = flistxattr(from, nullptr, 0);
    if (size > 0) {
      many.resize(static_cast<std::size_t>(size));
      size = flistxattr(from, many.data(), many.size());
      names = many.data();
    }
  }
  if (size < 0) return errno == ENOTSUP;  // none on this file system
  std::string value, given;
  for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
    const char* name = names + at;
    at += std::strlen(name) + 1;
    if (!GetAttribute(from, name, &value)) return false;
    if (GetAttribute(to, name, &given) && given == value) continue;
    if (fsetxattr(to, name, value.data(), value.size(), 0) != 0) return false;
  }
  return true;
}

// The old file's group, and for root its owner; false when the system
// refuses them (a group the run is no member of).
bool KeepOwner(int fd, const ReplaceTarget& target) {
  const bool root = target.euid == 0;
  const uid_t uid = root && target.old.st_uid != target.euid ? target.old.st_uid : static_cast<uid_t>(-1);
  const gid_t gid = target.old.st_gid != target.egid ? target.old.st_gid : static_cast<gid_t>(-1);
  if (uid == static_cast<uid_t>(-1) && gid == static_cast<gid_t>(-1)) return true;
  return fchown(fd, uid, gid) == 0;
}

// Writes bytes over the old file from its start (it was never read, so
// its position is there), cuts it after them and closes it: the old way of
// writing a banner, which a reader may see half done.
int WriteInPlace(int old_fd, std::string_view bytes) {
  PosixFile old(old_fd, /*can_read=*/false, /*can_write=*/true);
  std::size_t put = 0;
  int code = WriteAll(old_fd, bytes.data(), bytes.size(), &put);
  if (code == kOk) code = old.Truncate(bytes.size());
  const int closed = old.Close();
  return code != kOk ? code : closed;
}

// The old file written in place at Close, through the descriptor that
// holds its share locks. Dropped unclosed, it leaves the old file as it
// was.
class InPlaceFile final : public HeldFile {
 public:
  explicit InPlaceFile(int old_fd) : old_fd_(old_fd) {}
  ~InPlaceFile() override {
    if (old_fd_ >= 0) close(old_fd_);
  }
  InPlaceFile(const InPlaceFile&) = delete;
  InPlaceFile& operator=(const InPlaceFile&) = delete;

  int Close() override {
    if (closed_) return kInvalidHandle;
    closed_ = true;
    return WriteInPlace(std::exchange(old_fd_, -1), bytes_);
  }

 private:
  int old_fd_;
};

// The new file under its hidden name, renamed over the target at Close.
class ReplacementFile final : public HeldFile {
 public:
  ReplacementFile(ReplaceTarget target, std::string hidden, int fd)
      : target_(std::move(target)),
        hidden_(std::move(hidden)),
        file_(fd, /*can_read=*/false, /*can_write=*/true) {}
  ~ReplacementFile() override { Discard(); }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // The blocks are allocated before the bytes are written: ext4 then has
  // nothing left to allocate at the rename, and does not hold the rename
  // to start the file's writeback there (about a third of a run's time);
  // the bytes reach the disk with the system's usual writeback. Where the
  // file system cannot allocate ahead, the write goes on as it is. Nobody
  // but this file's holder removes or renames the hidden name while it
  // holds the lock. A rename that the directory refuses writes the old
  // file in place instead.
  int Close() override {
    if (closed_) return kInvalidHandle;
    closed_ = true;
    if (!bytes_.empty()) static_cast<void>(fallocate(file_.fd(), 0, 0, static_cast<off_t>(bytes_.size())));
    std::size_t put = 0;
    if (const int code = WriteAll(file_.fd(), bytes_.data(), bytes_.size(), &put); code != kOk) {
      Discard();
      return code;
    }
    if (rename(hidden_.c_str(), target_.path.c_str()) != 0) {
      const int error = errno;
      Discard(/*keep_old=*/true);
      if (target_.old_fd < 0) return ErrnoCode(error);
      return WriteInPlace(std::exchange(target_.old_fd, -1), bytes_);
    }
    ClearSignalTempPath();  // the name is the banner's now
    discarded_ = true;
    const int closed = file_.Close();
    ReleaseOld();
    if (target_.on_new_name) target_.on_new_name();
    return closed;
  }

 private:
  void Discard(bool keep_old = false) {
    if (discarded_) return;
    discarded_ = true;
    ClearSignalTempPath();
    unlink(hidden_.c_str());
    static_cast<void>(file_.Close());
    if (!keep_old) ReleaseOld();
  }

  void ReleaseOld() {
    if (target_.old_fd >= 0) close(target_.old_fd);
    target_.old_fd = -1;
  }

  ReplaceTarget target_;
  std::string hidden_;
  PosixFile file_;
  bool discarded_ = false;
};

}  // namespace

std::string HiddenNameFor(const std::string& target, long process) {
  const std::size_t slash = target.rfind('/');
  const std::size_t leaf = slash == std::string::npos ? 0 : slash + 1;
  const std::string own = process > 0 ? "." + std::to_string(process) : std::string();
  // A name near the longest a directory takes leaves out what does not fit
  // of its end: the hidden name is a valid name whenever the target's is.
  const std::size_t room = kLongestName - 1 - own.size() - 4;
  return target.substr(0, leaf) + "." + target.substr(leaf, room) + own + ".tmp";
}

int CreateHiddenFile(const std::string& target, mode_t perms, std::string* hidden, int* fd) {
  *hidden = HiddenNameFor(target);
  int error = CreateHidden(*hidden, perms, fd);
  if (error == EEXIST) {
    // Taken by something that stays, or by a live node: a name of this
    // process's own.
    *hidden = HiddenNameFor(target, static_cast<long>(getpid()));
    error = CreateHidden(*hidden, perms, fd);
  }
  return error;
}

void UseNoLocks(bool none) { g_no_locks = none; }

int StartReplacement(ReplaceTarget target, std::unique_ptr<OsFile>* file) {
  file->reset();
  const bool had_old = target.old_fd >= 0;
  const auto in_place = [&]() {
    *file = std::make_unique<InPlaceFile>(std::exchange(target.old_fd, -1));
    return kOk;
  };
  // A new file would be the run's own, and the run (not root) cannot give
  // it the old one's owner.
  if (had_old && target.euid != 0 && target.old.st_uid != target.euid) return in_place();
  const mode_t perms = had_old ? (target.old.st_mode & kPermissionBits) : (kNewFileMode & ~target.umask);
  int fd = -1;
  std::string hidden;
  const int error = CreateHiddenFile(target.path, perms, &hidden, &fd);
  if (error != 0) {
    if (had_old) return in_place();  // no new name in the directory: the old way
    return ErrnoCode(error, Missing::kPath);
  }
  // The umask took bits the old file had: they go back.
  if ((perms & target.umask) != 0) static_cast<void>(fchmod(fd, perms));
  if (had_old && !(KeepAttributes(target.old_fd, fd) && KeepOwner(fd, target))) {
    // The new file could not keep what the old one has.
    ClearSignalTempPath();
    unlink(hidden.c_str());
    close(fd);
    return in_place();
  }
  *file = std::make_unique<ReplacementFile>(std::move(target), std::move(hidden), fd);
  return kOk;
}

int ProbeReplacement(const ReplaceTarget& target) {
  // With an old file there is always the old way to fall back on.
  if (target.old_fd >= 0) return kOk;
  const std::size_t slash = target.path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : target.path.substr(0, slash);
  if (faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return ErrnoCode(errno, Missing::kPath);
  return kOk;
}

}  // namespace qdl::posix
