#include "platform/posix/replacement.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string_view>
#include <utility>

#include "platform/errors.h"
#include "platform/buffered_file.h"
#include "platform/posix/error_map.h"
#include "platform/posix/monotonic.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/replace_batch.h"
#include "platform/posix/restore_signal.h"
#include "platform/posix/system_calls.h"

namespace qdl::posix {

namespace {

constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kNewFileMode = 0666;  // less the umask
// Without locks, a hidden file this old is no node's work in progress.
constexpr time_t kStaleSeconds = 60;
constexpr int kAttempts = 8;
// The longest name a directory takes (NAME_MAX of Linux's file systems).
constexpr std::size_t kLongestName = 255;
// A directory of either attribute lets no name go.
constexpr std::uint64_t kKeepsNames = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;

// Who holds a hidden file's lock: nobody else (this open took it, or it
// could only look and found none), another open (a live node writes the
// file), or nobody can tell (no locks on this file system).
enum class Lock { kFree, kBusy, kNone };

// The exclusive lock on the whole hidden file, for as long as it is open:
// what says that a live node writes it.
Lock LockWhole(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (Sys().lock(fd, F_OFD_SETLK, &lock) == 0) return Lock::kFree;
  return errno == EAGAIN || errno == EACCES ? Lock::kBusy : Lock::kNone;
}

// The same question through a descriptor that may only look (another
// user's file, open for reading).
Lock TestWhole(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (Sys().lock(fd, F_OFD_GETLK, &lock) != 0) return Lock::kNone;
  return lock.l_type == F_UNLCK ? Lock::kFree : Lock::kBusy;
}

bool Stale(const struct stat& st) { return time(nullptr) - st.st_mtime > kStaleSeconds; }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

void Remember(ReplaceMemory* memory, const std::string& path) {
  if (memory != nullptr) memory->keeping_names.insert(DirectoryOf(path));
}

// Whether the target's directory keeps every name made in it: so the file
// system says (append-only, immutable), or the run found it so.
bool KeepsNames(const ReplaceTarget& target) {
  const std::string dir = DirectoryOf(target.path);
  ReplaceMemory* memory = target.memory;
  if (memory != nullptr && memory->keeping_names.contains(dir)) return true;
  const std::int64_t now = MonotonicMs();
  if (memory != nullptr && memory->asked == dir && now - memory->asked_ms < kFreshMs) return memory->asked_keeps;
  const bool keeps = DirectoryKeepsNames(dir);
  if (memory != nullptr) {
    memory->asked = dir;
    memory->asked_keeps = keeps;
    memory->asked_ms = now;
  }
  return keeps;
}

// What became of a hidden name: free now, taken by something that stays
// (a live node's file in the making, a directory, another's file in a
// sticky directory), or kept by a directory that gives up no name.
enum class Name { kFree, kTaken, kKept };

// unlink needs no open, only leave to write the directory. What the run
// may remove but cannot (its own file, or any for root, to whom a sticky
// directory is no bar) stays because the directory, or the file itself,
// lets no name go.
Name Remove(const std::string& path, const struct stat& st, uid_t euid) {
  if (Sys().unlink(path.c_str()) == 0 || errno == ENOENT) return Name::kFree;
  return errno == EPERM && (euid == 0 || st.st_uid == euid) ? Name::kKept : Name::kTaken;
}

// What stands at the hidden name: a kill's leftover is removed, another
// user's too where the directory allows it; a live node's file in the
// making, and anything that cannot be removed, stays.
Name ClearLeftover(const std::string& hidden, uid_t euid) {
  struct stat there {};
  if (Sys().lstat(hidden.c_str(), &there) != 0) return errno == ENOENT ? Name::kFree : Name::kTaken;
  // A link, a FIFO, a socket or a device is nobody's work in progress; it
  // is never opened.
  if (!S_ISREG(there.st_mode)) return Remove(hidden, there, euid);
  int fd = Sys().open(hidden.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  const bool writable = fd >= 0;
  if (!writable && (errno == EACCES || errno == EPERM)) {
    fd = Sys().open(hidden.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  }
  if (fd < 0) {
    // Changed meanwhile: gone, or a link now.
    if (errno != EACCES && errno != EPERM) return errno == ENOENT || errno == ELOOP ? Name::kFree : Name::kTaken;
    // Another user's file that may not be opened at all: its age tells.
    return Stale(there) ? Remove(hidden, there, euid) : Name::kTaken;
  }
  const Lock lock = writable ? LockWhole(fd) : TestWhole(fd);
  Name name = lock == Lock::kBusy ? Name::kTaken : Name::kFree;
  struct stat mine {};
  if (name == Name::kFree && Sys().fstat(fd, &mine) == 0 && Sys().lstat(hidden.c_str(), &there) == 0 &&
      SameFile(mine, there)) {
    // Still the file the name holds, and nobody holds it: a leftover.
    // Without locks only its age tells.
    name = lock == Lock::kNone && !Stale(mine) ? Name::kTaken : Remove(hidden, mine, euid);
  }
  Sys().close(fd);
  return name;
}

// The hidden file, made exclusively and locked. A name that another
// replacement takes or clears in the moment between our open and our lock
// is left to it, and the attempt made again. EEXIST: the name is taken by
// something that stays there, or by a live node; EPERM: the directory
// gives up no name (or takes none).
int CreateHidden(const std::string& hidden, mode_t perms, uid_t euid, int* fd, SignalTemp* temp, dev_t* device) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    SignalTemp mine(hidden);
    // Read too: a rename that fails has its bytes read back.
    *fd = Sys().open(hidden.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, perms);
    if (*fd >= 0) {
      mine.SetFd(*fd);
      struct stat st {};
      if (LockWhole(*fd) != Lock::kBusy && Sys().fstat(*fd, &st) == 0 && st.st_nlink == 1) {
        *temp = std::move(mine);
        if (device != nullptr) *device = st.st_dev;
        return 0;
      }
      mine.Clear();
      Sys().close(*fd);
      *fd = -1;
      continue;
    }
    const int error = errno;
    mine.Clear();
    if (error != EEXIST) return error;
    const Name name = ClearLeftover(hidden, euid);
    if (name != Name::kFree) return name == Name::kKept ? EPERM : EEXIST;
  }
  return EEXIST;
}

// The value of one extended attribute; false when the file has none.
bool GetAttribute(int fd, const char* name, std::string* value) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const ssize_t size = Sys().fgetxattr(fd, name, nullptr, 0);
    if (size < 0) return false;
    value->resize(static_cast<std::size_t>(size));
    const ssize_t got = Sys().fgetxattr(fd, name, value->data(), value->size());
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
  ssize_t size = Sys().flistxattr(from, few, sizeof few);
  if (size < 0 && errno == ERANGE) {
    size = Sys().flistxattr(from, nullptr, 0);
    if (size > 0) {
      many.resize(static_cast<std::size_t>(size));
      size = Sys().flistxattr(from, many.data(), many.size());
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
    if (Sys().fsetxattr(to, name, value.data(), value.size(), 0) != 0) return false;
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
  return Sys().fchown(fd, uid, gid) == 0;
}

// Whatever stands at the target's name that is neither a file nor a
// directory (a link, a FIFO, a socket, a device) is replaced, never
// opened: it goes first. 0 or the errno.
int ClearNonFile(const std::string& path) {
  struct stat there {};
  if (Sys().lstat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode) && !S_ISDIR(there.st_mode) &&
      Sys().unlink(path.c_str()) != 0 && errno != ENOENT) {
    return errno;
  }
  return 0;
}

// The ending signals held back for a scope: a file made at a name that
// another node may have used is known to the handlers only once it is
// certainly this run's.
class HoldEndingSignals {
 public:
  HoldEndingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~HoldEndingSignals() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  HoldEndingSignals(const HoldEndingSignals&) = delete;
  HoldEndingSignals& operator=(const HoldEndingSignals&) = delete;

 private:
  sigset_t saved_;
};

// A new file at the target's name itself, written whole and put on the
// disk, where it could not be made unnamed (a file system without
// O_TMPFILE, or /proc not there to link it): made as any new file is,
// with the share mode of the target. A signal that ends the run while
// it is written removes it again, and nothing else: another program's
// file of the name is never this run's. 0 or the code.
int WriteAtName(const ReplaceTarget& target, std::string_view bytes) {
  if (const int error = ClearNonFile(target.path); error != 0) return ErrnoCode(error, Missing::kPath);
  SignalTemp temp;
  int fd = -1;
  {
    const HoldEndingSignals held;
    // Read-write: the share locks need reading.
    fd = Sys().open(target.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                    kNewFileMode);
    if (fd < 0) return ErrnoCode(errno, Missing::kPath);
    temp = SignalTemp(target.path);
    temp.SetFd(fd);
  }
  if (target.on_new_name) target.on_new_name();
  PosixFile made(fd, /*can_read=*/true, /*can_write=*/true);
  // Another node that opened the new file in the moment since it was made,
  // with a share mode that excludes this open, has it: it is left to it.
  if (TakeShareLocks(fd, target.share) != kOk) return kAccessDenied;
  std::size_t put = 0;
  int code = WriteAll(fd, bytes.data(), bytes.size(), &put);
  if (code == kOk && Sys().fdatasync(fd) != 0) code = ErrnoCode(errno);
  if (code != kOk) {
    struct stat mine {}, there {};
    if (Sys().fstat(fd, &mine) == 0 && Sys().lstat(target.path.c_str(), &there) == 0 && SameFile(mine, there)) {
      Sys().unlink(target.path.c_str());
    }
  }
  temp.Clear();
  const int closed = made.Close();
  return code != kOk ? code : closed;
}

// Writes bytes over the old file from its start (it was never read, so
// its position is there), cuts it after them and closes it: the old way of
// writing a banner, which a reader may see half done. Its bytes reach the
// disk with the batch's next barrier, or at once without a batch.
int WriteInPlace(int old_fd, std::string_view bytes, ReplaceBatch* batch) {
  PosixFile old(old_fd, /*can_read=*/false, /*can_write=*/true);
  std::size_t put = 0;
  int code = WriteAll(old_fd, bytes.data(), bytes.size(), &put);
  if (code == kOk) code = old.Truncate(bytes.size());
  if (code == kOk && batch != nullptr) batch->Written(old_fd);
  if (code == kOk && batch == nullptr && Sys().fdatasync(old_fd) != 0) code = ErrnoCode(errno);
  const int closed = old.Close();
  return code != kOk ? code : closed;
}

// The bytes of a written file, read back (a rename that failed).
bool ReadBack(int fd, std::string* bytes) {
  struct stat st {};
  if (Sys().fstat(fd, &st) != 0 || Sys().lseek(fd, 0, SEEK_SET) != 0) return false;
  bytes->resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < bytes->size()) {
    const ssize_t r = Sys().read(fd, bytes->data() + got, bytes->size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

// The new file hands itself on: to the batch, where it waits for the
// barrier, or on its own to the disk and into place.
int HandOn(WrittenReplacement written) {
  ReplaceBatch* const batch = written.target.batch;
  if (batch != nullptr) return batch->Add(std::move(written));
  return PlaceAlone(written);
}

// A new file where no hidden name can serve, made unnamed in the target's
// directory (O_TMPFILE) and written, to be linked at the name after its
// barrier; where the file system makes no unnamed file, made at the name
// and written there. 0 or the code.
int MakeNew(const ReplaceTarget& target, std::string_view bytes) {
  const int fd = Sys().open(DirectoryOf(target.path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC,
                            kNewFileMode & ~target.umask);
  if (fd < 0) return WriteAtName(target, bytes);
  std::size_t put = 0;
  struct stat st {};
  int code = WriteAll(fd, bytes.data(), bytes.size(), &put);
  if (code == kOk && Sys().fstat(fd, &st) != 0) code = ErrnoCode(errno);
  if (code != kOk) {
    Sys().close(fd);
    return code;
  }
  WrittenReplacement written;
  written.target = target;
  written.fd = fd;
  written.device = st.st_dev;
  return HandOn(std::move(written));
}

// The old file written in place at Close, through the descriptor that
// holds its share locks; or, without one, a new file made at the name
// when its bytes are ready. Dropped unclosed, it leaves the old file as
// it was, and no new one.
class InPlaceFile final : public BufferedFile {
 public:
  // old_fd: the old file (owned); or -1 and the target of a new one.
  InPlaceFile(int old_fd, ReplaceTarget target) : fd_(old_fd), target_(std::move(target)) {}
  ~InPlaceFile() override {
    if (fd_ >= 0) Sys().close(fd_);
  }
  InPlaceFile(const InPlaceFile&) = delete;
  InPlaceFile& operator=(const InPlaceFile&) = delete;

  int Close() override {
    if (closed_) return kInvalidHandle;
    closed_ = true;
    if (fd_ < 0) return MakeNew(target_, bytes_);
    return WriteInPlace(std::exchange(fd_, -1), bytes_, target_.batch);
  }

 private:
  int fd_;
  ReplaceTarget target_;
};

// The new file under its hidden name, renamed over the target once its
// bytes are on the disk.
class ReplacementFile final : public BufferedFile {
 public:
  ReplacementFile(ReplaceTarget target, std::string hidden, int fd, SignalTemp temp, dev_t device)
      : target_(std::move(target)), hidden_(std::move(hidden)), fd_(fd), temp_(std::move(temp)), device_(device) {}
  ~ReplacementFile() override { Discard(); }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Nobody but this file's holder removes or renames the hidden name
  // while it holds the lock. Written whole, it waits for its barrier and
  // its rename (HandOn); the old file stays held until then.
  int Close() override {
    if (closed_) return kInvalidHandle;
    closed_ = true;
    std::size_t put = 0;
    if (const int code = WriteAll(fd_, bytes_.data(), bytes_.size(), &put); code != kOk) {
      Discard();
      return code;
    }
    WrittenReplacement written;
    written.target = std::move(target_);
    written.hidden = std::move(hidden_);
    written.fd = std::exchange(fd_, -1);
    written.temp = std::move(temp_);
    written.device = device_;
    return HandOn(std::move(written));
  }

 private:
  // The hidden file goes; one that cannot leaves its directory known as
  // one that keeps every name.
  void Discard() {
    if (fd_ < 0) return;
    temp_.Clear();
    if (Sys().unlink(hidden_.c_str()) != 0 && errno != ENOENT) Remember(target_.memory, hidden_);
    Sys().close(std::exchange(fd_, -1));
    if (target_.old_fd >= 0) Sys().close(std::exchange(target_.old_fd, -1));
  }

  ReplaceTarget target_;
  std::string hidden_;
  int fd_;
  SignalTemp temp_;
  dev_t device_;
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

int CreateHiddenFile(const std::string& target, mode_t perms, uid_t euid, std::string* hidden,
                     int* fd, SignalTemp* temp, dev_t* device) {
  *hidden = HiddenNameFor(target);
  int error = CreateHidden(*hidden, perms, euid, fd, temp, device);
  if (error == EEXIST) {
    // Taken by something that stays, or by a live node: a name of this
    // process's own.
    *hidden = HiddenNameFor(target, static_cast<long>(getpid()));
    error = CreateHidden(*hidden, perms, euid, fd, temp, device);
  }
  return error;
}

bool DirectoryKeepsNames(const std::string& directory) {
  struct statx st {};
  return Sys().statx(AT_FDCWD, directory.c_str(), AT_STATX_DONT_SYNC, STATX_TYPE, &st) == 0 &&
         (st.stx_attributes & st.stx_attributes_mask & kKeepsNames) != 0;
}

int PlaceWritten(WrittenReplacement& written) {
  const ReplaceTarget& target = written.target;
  const auto release = [&written] {
    written.temp.Clear();
    if (written.fd >= 0) Sys().close(std::exchange(written.fd, -1));
    if (written.target.old_fd >= 0) Sys().close(std::exchange(written.target.old_fd, -1));
  };
  int error = 0;
  if (!written.hidden.empty()) {
    if (Sys().rename(written.hidden.c_str(), target.path.c_str()) == 0) {
      const bool new_name = target.old_fd < 0;
      release();
      if (new_name && target.on_new_name) target.on_new_name();
      return kOk;
    }
    error = errno;
  } else {
    // An unnamed file takes the name where nothing else has; one that
    // another program made meanwhile stays.
    const std::string self = "/proc/self/fd/" + std::to_string(written.fd);
    error = ClearNonFile(target.path);
    if (error == 0 && Sys().linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      release();
      if (target.on_new_name) target.on_new_name();
      return kOk;
    }
    if (error == 0) error = errno;
    if (error == EEXIST) {
      release();
      return kOk;
    }
  }
  // Refused by the directory: the bytes in place, or at the name.
  std::string bytes;
  const bool read = ReadBack(written.fd, &bytes);
  const int old_fd = std::exchange(written.target.old_fd, -1);
  if (!written.hidden.empty() && Sys().unlink(written.hidden.c_str()) != 0 && errno != ENOENT) {
    Remember(target.memory, written.hidden);
  }
  release();
  if (!read) {
    if (old_fd >= 0) Sys().close(old_fd);
    return ErrnoCode(error);
  }
  if (old_fd >= 0) return WriteInPlace(old_fd, bytes, nullptr);
  const int code = WriteAtName(target, bytes);
  return code == kOk ? kOk : ErrnoCode(error);
}

void DropWritten(WrittenReplacement& written) {
  written.temp.Clear();
  if (!written.hidden.empty() && Sys().unlink(written.hidden.c_str()) != 0 && errno != ENOENT) {
    Remember(written.target.memory, written.hidden);
  }
  if (written.fd >= 0) Sys().close(std::exchange(written.fd, -1));
  if (written.target.old_fd >= 0) Sys().close(std::exchange(written.target.old_fd, -1));
}

int StartReplacement(ReplaceTarget target, std::unique_ptr<OsFile>* file) {
  file->reset();
  const bool had_old = target.old_fd >= 0;
  // The old way: the old file written in place; without one a new file
  // made at the name once its bytes are ready, where the directory takes
  // a new name from the run at all.
  const auto in_place = [&](int error) {
    if (had_old) {
      const int old_fd = std::exchange(target.old_fd, -1);
      *file = std::make_unique<InPlaceFile>(old_fd, std::move(target));
      return kOk;
    }
    if (error != 0 && error != EEXIST && error != EPERM && error != ENAMETOOLONG) {
      return ErrnoCode(error, Missing::kPath);
    }
    if (const int refused = ProbeReplacement(target); refused != kOk) return refused;
    *file = std::make_unique<InPlaceFile>(-1, std::move(target));
    return kOk;
  };
  // A new file would be the run's own, and the run (not root) cannot give
  // it the old one's owner.
  if (had_old && target.euid != 0 && target.old.st_uid != target.euid) return in_place(0);
  // Neither renamed into place nor removed, a hidden file would stay.
  if (KeepsNames(target)) return in_place(0);
  const mode_t perms = had_old ? (target.old.st_mode & kPermissionBits) : (kNewFileMode & ~target.umask);
  int fd = -1;
  std::string hidden;
  SignalTemp temp;
  dev_t device = 0;
  const int error = CreateHiddenFile(target.path, perms, target.euid, &hidden, &fd, &temp, &device);
  if (error != 0) {
    if (error == EPERM) Remember(target.memory, target.path);
    // No new name in the directory (or one too long for the system, or a
    // directory that would keep it): the old way.
    return in_place(error);
  }
  // The umask took bits the old file had: they go back.
  if ((perms & target.umask) != 0) static_cast<void>(Sys().fchmod(fd, perms));
  if (had_old && !(KeepAttributes(target.old_fd, fd) && KeepOwner(fd, target))) {
    // The new file could not keep what the old one has.
    temp.Clear();
    if (Sys().unlink(hidden.c_str()) != 0 && errno != ENOENT) Remember(target.memory, hidden);
    Sys().close(fd);
    return in_place(0);
  }
  *file = std::make_unique<ReplacementFile>(std::move(target), std::move(hidden), fd, std::move(temp), device);
  return kOk;
}

int ProbeReplacement(const ReplaceTarget& target) {
  // With an old file there is always the old way to fall back on.
  if (target.old_fd >= 0) return kOk;
  const std::string directory = DirectoryOf(target.path);
  if (Sys().faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return ErrnoCode(errno, Missing::kPath);
  return kOk;
}

}  // namespace qdl::posix
