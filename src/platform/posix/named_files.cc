#include "platform/named_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <utility>

#include "platform/decimal.h"
#include "platform/errors.h"
#include "platform/posix/error_map.h"
#include "platform/posix/follow_rule.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/replacement.h"
#include "platform/posix/restore_signal.h"
#include "platform/posix/system_calls.h"

namespace qdl::posix {

std::vector<std::string> ExpandViewArgument(const std::string& argument) { return {argument}; }

namespace {

// Closes a descriptor on every path.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) posix::Sys().close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

constexpr mode_t kNewFileMode = 0666;  // less the umask
constexpr mode_t kPermissionBits = 0777;

// The outputs that a signal ending the process finishes (FinishOnSignal):
// what the handler needs, in memory it may read.
constexpr int kEndingSlots = 4;
struct EndingSlot {
  volatile sig_atomic_t armed = 0;
  int fd = -1;
  bool renamed = false;  // a hidden file, to take the target's place
  char hidden[PATH_MAX] = {};
  char target[PATH_MAX] = {};
  SignalEndingWriter writer = nullptr;
  struct timespec since {};
};
EndingSlot g_ending_slots[kEndingSlots];
char g_ending_text[kSignalEndingRoom];

// All of n bytes to fd, from a signal handler: a full pipe is waited on.
void WriteFromHandler(int fd, const char* bytes, std::size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, bytes, n);
    if (w > 0) {
      bytes += w;
      n -= static_cast<std::size_t>(w);
    } else if (w < 0 && errno == EAGAIN) {
      struct pollfd wait {fd, POLLOUT, 0};
      poll(&wait, 1, 1000);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

// The handler's part: each armed output gets its ending and its name.
void FinishOutputs(int signal_number) {
  const int saved_errno = errno;
  for (EndingSlot& slot : g_ending_slots) {
    if (slot.armed == 0) continue;
    slot.armed = 0;
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::int64_t elapsed = (static_cast<std::int64_t>(now.tv_sec) - slot.since.tv_sec) * 1000000000 +
                                 (now.tv_nsec - slot.since.tv_nsec);
    const SignalEnding ending = slot.writer(signal_number, elapsed, g_ending_text, sizeof g_ending_text);
    if (ending.pending == nullptr && ending.end_size == 0) {
      // Nothing whole to give: the hidden file goes.
      if (slot.renamed && slot.hidden[0] != 0) unlink(slot.hidden);
      continue;
    }
    WriteFromHandler(slot.fd, ending.pending, ending.pending_size);
    WriteFromHandler(slot.fd, g_ending_text, ending.end_size);
    if (!slot.renamed || fsync(slot.fd) != 0) continue;
    if (slot.hidden[0] != 0) {
      rename(slot.hidden, slot.target);
    } else {
      // A file made without a name (a directory that gives up none) is
      // linked at its own.
      char self[32] = "/proc/self/fd/";
      const std::size_t at = std::strlen(self);
      self[at + FormatDecimal(slot.fd, self + at)] = 0;
      const int linked = linkat(AT_FDCWD, self, AT_FDCWD, slot.target, AT_SYMLINK_FOLLOW);
      static_cast<void>(linked);  // refused: the old one stays
    }
  }
  errno = saved_errno;
}

// An output that FinishOnSignal may arm: a file written through its
// descriptor, fd.
class EndableOutput : public OsFile {
 public:
  explicit EndableOutput(int fd) : file_(fd, /*can_read=*/false, /*can_write=*/true) {}
  ~EndableOutput() override { Disarm(); }
  EndableOutput(const EndableOutput&) = delete;
  EndableOutput& operator=(const EndableOutput&) = delete;

  int Read(void* buffer, std::size_t n, std::size_t* got) override { return file_.Read(buffer, n, got); }
  int Write(const void* buffer, std::size_t n, std::size_t* put) override { return file_.Write(buffer, n, put); }
  int Seek(std::uint64_t position) override { return file_.Seek(position); }
  int SeekEnd(std::uint64_t* position) override { return file_.SeekEnd(position); }
  int Size(std::uint64_t* size) override { return file_.Size(size); }
  int Truncate(std::uint64_t size) override { return file_.Truncate(size); }

  void Arm(SignalEndingWriter writer) {
    for (int i = 0; i < kEndingSlots && slot_ < 0; ++i) {
      EndingSlot& slot = g_ending_slots[i];
      if (slot.armed != 0) continue;
      slot.fd = fd();
      slot.renamed = Names(slot.hidden, slot.target);
      slot.writer = writer;
      clock_gettime(CLOCK_MONOTONIC, &slot.since);
      slot_ = i;
      posix::SetSignalFinisher(FinishOutputs);
      slot.armed = 1;
    }
  }

 protected:
  void Disarm() {
    if (slot_ >= 0) g_ending_slots[slot_].armed = 0;
    slot_ = -1;
  }
  int fd() const { return file_.fd(); }
  // The hidden name (empty for a file made without one) and the target,
  // where the output is a new file.
  virtual bool Names(char* hidden, char* target) const = 0;

  posix::PosixFile file_;

 private:
  int slot_ = -1;
};

bool CopyName(const std::string& name, char* out) {
  if (name.size() >= PATH_MAX) return false;
  name.copy(out, name.size());
  out[name.size()] = 0;
  return true;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The page under its hidden name beside the target, renamed over the
// target by Close() once its bytes are on the disk, and the rename put
// there too: a power cut leaves the old file or the new one, whole.
// Dropped unclosed, it is removed.
class NewViewFile final : public EndableOutput {
 public:
  NewViewFile(int fd, std::string hidden, std::string target, posix::SignalTemp temp)
      : EndableOutput(fd),
        hidden_(std::move(hidden)),
        target_(std::move(target)),
        temp_(std::move(temp)) {}
  ~NewViewFile() override { Discard(); }

  int Close() override {
    if (done_) return kInvalidHandle;
    Disarm();
    if (posix::Sys().fdatasync(file_.fd()) != 0 || !TakeName()) {
      const int error = errno;
      Discard();
      return posix::ErrnoCode(error);
    }
    done_ = true;
    temp_.Clear();  // the name is the page's now
    const int closed = file_.Close();
    // The new name on the disk: the directory synced (a file system that
    // cannot sync a directory, EINVAL, keeps its names as it does).
    const int dir = posix::Sys().open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    int synced = 0;
    if (dir >= 0) {
      if (posix::Sys().fsync(dir) != 0 && errno != EINVAL) synced = errno;
      posix::Sys().close(dir);
    }
    return closed != kOk ? closed : synced != 0 ? posix::ErrnoCode(synced) : kOk;
  }

 protected:
  bool Names(char* hidden, char* target) const override {
    return CopyName(hidden_, hidden) && CopyName(target_, target);
  }

 private:
  // Renamed over the target; an unnamed file (no hidden name) is linked
  // at it, where nothing else took the name meanwhile.
  bool TakeName() {
    if (!hidden_.empty()) return posix::Sys().rename(hidden_.c_str(), target_.c_str()) == 0;
    const std::string self = "/proc/self/fd/" + std::to_string(file_.fd());
    return posix::Sys().linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0;
  }

  void Discard() {
    Disarm();
    if (done_) return;
    done_ = true;
    temp_.Clear();
    if (!hidden_.empty()) posix::Sys().unlink(hidden_.c_str());
    static_cast<void>(file_.Close());
  }

  std::string hidden_;
  std::string target_;
  posix::SignalTemp temp_;
  bool done_ = false;
};

// A descriptor, a device or a FIFO, written into.
class IntoFile final : public EndableOutput {
 public:
  explicit IntoFile(int fd) : EndableOutput(fd) {}
  int Close() override {
    Disarm();
    return file_.Close();
  }

 protected:
  bool Names(char*, char*) const override { return false; }
};

// Letters of a hidden name's random part: 12 of them, 60 bits, make a
// name nobody can make ready in the output's directory beforehand.
constexpr std::string_view kNameLetters = "abcdefghijklmnopqrstuvwxyz234567";
constexpr std::size_t kRandomLetters = 12;
// Names tried before the directory is taken to refuse new ones.
constexpr int kNameAttempts = 16;
// The longest name a directory takes (NAME_MAX of Linux's file systems).
constexpr std::size_t kLongestName = 255;

// 60 bits from the kernel's generator; where it has none to give, bits of
// the clock, the process and a count, mixed (splitmix64).
std::uint64_t RandomBits() {
  std::uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits)) return bits;
  static std::uint64_t count = 0;
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  std::uint64_t z = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
                    (static_cast<std::uint64_t>(getpid()) << 16) ^ (++count * 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// The leaf of a hidden name beside target, up to its random letters:
// ".<name>." (of a name too long for that, as much as fits).
std::string HiddenPrefix(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::size_t leaf = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t room = kLongestName - 1 - (1 + kRandomLetters) - 4;
  return "." + target.substr(leaf, room) + ".";
}

// ".<name>.<12 random letters>.tmp" beside target; of a name too long for
// that, as much as fits.
std::string RandomHiddenName(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::size_t leaf = slash == std::string::npos ? 0 : slash + 1;
  std::uint64_t bits = RandomBits();
  std::string random;
  for (std::size_t i = 0; i < kRandomLetters; ++i, bits >>= 5) random += kNameLetters[bits & 31];
  return target.substr(0, leaf) + HiddenPrefix(target) + random + ".tmp";
}

// Whether name is a hidden name that prefix begins.
bool IsHiddenName(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || name.size() != prefix.size() + kRandomLetters + 4 || !name.ends_with(".tmp")) {
    return false;
  }
  for (const char c : name.substr(prefix.size(), kRandomLetters)) {
    if (kNameLetters.find(c) == std::string_view::npos) return false;
  }
  return true;
}

// A killed run's hidden file beside target (SIGKILL, a power cut) goes
// with the next one: one of the running user's that no live run holds
// (the whole file locked while it is written; where the file system has
// no locks, one a day old). Another user's, and anything else, stays.
void ClearLeftovers(const std::string& target, uid_t euid) {
  constexpr time_t kDay = time_t{24} * 60 * 60;
  const std::string dir = DirectoryOf(target);
  const std::string prefix = HiddenPrefix(target);
  const int dir_fd = posix::Sys().open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dir_fd < 0) return;
  DIR* listing = posix::Sys().fdopendir(dir_fd);
  if (listing == nullptr) {
    posix::Sys().close(dir_fd);
    return;
  }
  while (const struct dirent* entry = posix::Sys().readdir(listing)) {
    if (!IsHiddenName(entry->d_name, prefix)) continue;
    const std::string path = std::string(dir).append("/").append(entry->d_name);
    struct stat st {};
    if (posix::Sys().lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != euid) continue;
    const int fd = posix::Sys().open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) continue;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool asked = posix::Sys().lock(fd, F_OFD_GETLK, &lock) == 0;
    struct stat opened {};
    const bool same = posix::Sys().fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino;
    if (same && (asked ? lock.l_type == F_UNLCK : time(nullptr) - st.st_mtime > kDay)) {
      posix::Sys().unlink(path.c_str());
    }
    posix::Sys().close(fd);
  }
  posix::Sys().closedir(listing);
}

// The hidden file beside target, made exclusively under a name of its own
// that nobody could know before (a name that is taken is left as it is,
// and another one tried), and removed by SIGTERM and SIGHUP for as long as
// *temp holds it. 0 or the errno.
int CreateHiddenOutput(const std::string& target, mode_t perms, std::string* hidden, int* fd,
                       posix::SignalTemp* temp) {
  ClearLeftovers(target, geteuid());
  int error = EEXIST;
  for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
    *hidden = RandomHiddenName(target);
    posix::SignalTemp mine(*hidden);
    *fd = posix::Sys().open(hidden->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, perms);
    if (*fd >= 0) {
      mine.SetFd(*fd);
      *temp = std::move(mine);
      // Held for as long as it is written: no other run takes it for a
      // leftover.
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      static_cast<void>(posix::Sys().lock(*fd, F_OFD_SETLK, &lock));
      return 0;
    }
    error = errno;
  }
  return error;
}

// A new page at target, the running user's own: made under a hidden name
// beside it, with the mode the umask gives (an old page of the user's own
// keeps its permission bits). Another user's file is never reused, and in
// a sticky directory, where it is its owner's to replace, it is refused.
int StartNewFile(const std::string& target, const struct stat* old, std::unique_ptr<OsFile>* file) {
  const uid_t euid = geteuid();
  const bool own = old != nullptr && old->st_uid == euid;
  if (old != nullptr && !own) {
    struct stat dir {};
    if (posix::Sys().stat(DirectoryOf(target).c_str(), &dir) != 0) return posix::ErrnoCode(errno, posix::Missing::kPath);
    if ((dir.st_mode & S_ISVTX) != 0) return kAccessDenied;
  }
  const mode_t mask = umask(0);
  umask(mask);
  const mode_t perms = own ? (old->st_mode & kPermissionBits) : (kNewFileMode & ~mask);
  // A directory that gives up no name (append-only, immutable) would keep
  // a hidden file, which could not take an old page's place either: a new
  // page is made there without a name (O_TMPFILE) and linked at its own
  // when whole, and an old one is refused.
  if (posix::DirectoryKeepsNames(DirectoryOf(target))) {
    if (old != nullptr) return kAccessDenied;
    const int fd = posix::Sys().open(DirectoryOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, perms);
    if (fd < 0) return posix::ErrnoCode(errno == EOPNOTSUPP || errno == EISDIR ? EACCES : errno, posix::Missing::kPath);
    *file = std::make_unique<NewViewFile>(fd, std::string(), target, posix::SignalTemp());
    return kOk;
  }
  std::string hidden;
  int fd = -1;
  posix::SignalTemp temp;
  const int error = CreateHiddenOutput(target, perms, &hidden, &fd, &temp);
  if (error != 0) return posix::ErrnoCode(error, posix::Missing::kPath);
  // The umask took bits the old page had: they go back.
  if ((perms & mask) != 0) static_cast<void>(posix::Sys().fchmod(fd, perms));
  *file = std::make_unique<NewViewFile>(fd, std::move(hidden), target, std::move(temp));
  return kOk;
}

// One of the program's own descriptors, named by the operator (-,
// /dev/stdout, /dev/fd/N): written into as it stands, where it stands
// (appending where it was opened to append), never replaced. Only one
// the process was started with: every file the program opens itself is
// closed on exec, which no descriptor handed down can be.
int WriteIntoDescriptor(int fd, std::unique_ptr<OsFile>* file) {
  const int fd_flags = posix::Sys().fcntl(fd, F_GETFD, 0);
  if (fd_flags < 0) return posix::ErrnoCode(errno);
  if ((fd_flags & FD_CLOEXEC) != 0) return kAccessDenied;
  const int flags = posix::Sys().fcntl(fd, F_GETFL, 0);
  if (flags < 0) return posix::ErrnoCode(errno);
  if ((flags & O_ACCMODE) == O_RDONLY) return kAccessDenied;
  struct stat st {};
  if (posix::Sys().fstat(fd, &st) != 0) return posix::ErrnoCode(errno);
  if (S_ISDIR(st.st_mode)) return kAccessDenied;
  const int copy = posix::Sys().fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) return posix::ErrnoCode(errno);
  *file = std::make_unique<IntoFile>(copy);
  return kOk;
}

// A character device or a FIFO is written into, as any program's output
// would be (a FIFO waits for its reader); it stays what it is. The open
// must reach what was looked at.
int WriteInto(const std::string& path, const struct stat& there, std::unique_ptr<OsFile>* file) {
  const int fd = posix::Sys().open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) return posix::ErrnoCode(errno);
  struct stat opened {};
  if (posix::Sys().fstat(fd, &opened) != 0 || opened.st_dev != there.st_dev || opened.st_ino != there.st_ino) {
    posix::Sys().close(fd);
    return kAccessDenied;
  }
  *file = std::make_unique<IntoFile>(fd);
  return kOk;
}

// What stands at path (no link): a regular file is replaced whole, a
// character device or a FIFO written into; a directory, a socket or a
// block device takes no page.
int StartAt(const std::string& path, const struct stat& there, std::unique_ptr<OsFile>* file) {
  if (S_ISREG(there.st_mode)) return StartNewFile(path, &there, file);
  if (S_ISCHR(there.st_mode) || S_ISFIFO(there.st_mode)) return WriteInto(path, there, file);
  return kAccessDenied;
}

bool Fail(std::string* why, const char* text) {
  *why = text;
  return false;
}

bool FailErrno(std::string* why, int error) {
  *why = std::strerror(error);
  return false;
}

const char* KindRefused(mode_t mode) {
  if (S_ISDIR(mode)) return "is a directory";
  if (S_ISFIFO(mode)) return "is a FIFO, not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  if (S_ISBLK(mode)) return "is a block device, not a file";
  if (S_ISREG(mode) || S_ISCHR(mode)) return nullptr;
  return "is not a file";
}

// Reads fd to its end, at most kViewFileLimit bytes.
bool ReadToEnd(int fd, std::string* bytes, std::string* why) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = posix::Sys().read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return FailErrno(why, errno);
    }
    if (got == 0) return true;
    if (bytes->size() + static_cast<std::size_t>(got) > kViewFileLimit) {
      bytes->clear();
      return Fail(why, "is larger than 16 MiB");
    }
    bytes->append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

bool ReadViewFile(const std::string& path, std::string* bytes, std::string* why) {
  bytes->clear();
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  Descriptor fd(posix::Sys().open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0));
  if (fd.get() < 0) {
    // A socket cannot be opened at all.
    if (errno == ENXIO) return Fail(why, "is a socket, not a file");
    return FailErrno(why, errno);
  }
  struct stat st {};
  if (posix::Sys().fstat(fd.get(), &st) != 0) return FailErrno(why, errno);
  if (const char* refused = KindRefused(st.st_mode)) return Fail(why, refused);
  if (S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) > kViewFileLimit) {
    return Fail(why, "is larger than 16 MiB");
  }
  // A character device (a terminal, /dev/null) is read as it comes.
  const int flags = posix::Sys().fcntl(fd.get(), F_GETFL, 0);
  if (flags < 0 || posix::Sys().fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return FailErrno(why, errno);
  return ReadToEnd(fd.get(), bytes, why);
}

bool ReadViewInput(std::string* bytes, std::string* why) {
  bytes->clear();
  return ReadToEnd(0, bytes, why);
}

int StartNamedFile(const std::string& path, std::unique_ptr<OsFile>* file) {
  file->reset();
  if (path.find('\0') != std::string::npos) return kInvalidName;
  if (path == kStandardOutputName) return WriteIntoDescriptor(1, file);
  // Every link on the way, the directories' too, under the log's rule.
  const posix::LinkWalk walk = posix::WalkLinks(path, geteuid(), /*directories=*/true);
  if (!walk.allowed) return kAccessDenied;
  if (walk.descriptor >= 0) return WriteIntoDescriptor(walk.descriptor, file);
  struct stat there {};
  if (posix::Sys().lstat(path.c_str(), &there) != 0) {
    if (errno != ENOENT) return posix::ErrnoCode(errno, posix::Missing::kPath);
    return StartNewFile(path, nullptr, file);
  }
  if (!S_ISLNK(there.st_mode)) return StartAt(path, there, file);
  // What the link leads to, found as an open finds it (a link of /proc to
  // a pipe too), without opening it.
  const int leads_to = posix::Sys().open(path.c_str(), O_PATH | O_CLOEXEC, 0);
  if (leads_to < 0) return posix::ErrnoCode(errno);
  const int status = posix::Sys().fstat(leads_to, &there) == 0 ? 0 : errno;
  posix::Sys().close(leads_to);
  if (status != 0) return posix::ErrnoCode(status);
  if (!S_ISREG(there.st_mode)) return StartAt(path, there, file);
  // A file is replaced where it is, beside its own name.
  char* real = posix::Sys().realpath(path.c_str(), nullptr);
  if (real == nullptr) return posix::ErrnoCode(errno);
  const std::string target = real;
  std::free(real);
  struct stat at {};
  if (posix::Sys().lstat(target.c_str(), &at) != 0 || at.st_dev != there.st_dev || at.st_ino != there.st_ino) {
    return kAccessDenied;  // changed meanwhile
  }
  return StartAt(target, at, file);
}

}  // namespace qdl::posix

namespace qdl {

using posix::DirectoryOf;
using posix::EndableOutput;

namespace {

// What an output's name stands for: a descriptor, or a file (device and
// inode), or the path where a file would be made.
struct OutputIdentity {
  bool file = false;
  dev_t dev = 0;
  ino_t ino = 0;
  bool device = false;  // a character device: written into, by any name
  std::string path;
};

OutputIdentity IdentityOf(std::string name) {
  OutputIdentity id;
  struct stat st {};
  const posix::LinkWalk walk = posix::WalkLinks(name, geteuid(), /*directories=*/true);
  const int fd = name == kStandardOutputName ? 1 : walk.descriptor;
  if (fd >= 0 ? posix::Sys().fstat(fd, &st) == 0 : posix::Sys().stat(name.c_str(), &st) == 0) {
    id.file = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.device = S_ISCHR(st.st_mode);
    return id;
  }
  // Nothing there yet: where a link to nothing would have it made.
  char text[PATH_MAX];
  for (int followed = 0; followed < 40 && posix::Sys().lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
       ++followed) {
    const ssize_t n = posix::Sys().readlink(name.c_str(), text, sizeof text);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof text) break;
    const std::string next(text, static_cast<std::size_t>(n));
    name = next.front() == '/' ? next : DirectoryOf(name).append("/").append(next);
  }
  const std::size_t slash = name.rfind('/');
  char* real = posix::Sys().realpath(DirectoryOf(name).c_str(), nullptr);
  id.path = real != nullptr ? std::string(real) : DirectoryOf(name);
  std::free(real);
  id.path += "/" + name.substr(slash == std::string::npos ? 0 : slash + 1);
  return id;
}

}  // namespace

bool SameOutputFile(const std::string& a, const std::string& b) {
  const OutputIdentity x = IdentityOf(a);
  const OutputIdentity y = IdentityOf(b);
  if (x.file != y.file) return false;
  if (!x.file) return x.path == y.path;
  return x.dev == y.dev && x.ino == y.ino && !(x.device && y.device);
}

void FinishOnSignal(OsFile* file, SignalEndingWriter writer) {
  if (auto* output = dynamic_cast<EndableOutput*>(file)) output->Arm(writer);
}

EndingSignalsHeld::EndingSignalsHeld() {
  static_assert(sizeof(sigset_t) <= sizeof saved_);
  sigset_t ending, saved;
  sigemptyset(&ending);
  for (const int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&ending, s);
  sigprocmask(SIG_BLOCK, &ending, &saved);
  std::memcpy(saved_, &saved, sizeof saved);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  sigset_t saved;
  std::memcpy(&saved, saved_, sizeof saved);
  sigprocmask(SIG_SETMASK, &saved, nullptr);
}

const char* EndingSignalName(int signal) {
  switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    case SIGQUIT: return "SIGQUIT";
    default: return nullptr;
  }
}

}  // namespace qdl
