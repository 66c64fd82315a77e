#include "platform/named_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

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
// Links followed before the system says ELOOP.
constexpr int kMostLinks = 40;

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The page under its hidden name beside the target, renamed over the
// target by Close() once its bytes are on the disk, and the rename put
// there too: a power cut leaves the old file or the new one, whole.
// Dropped unclosed, it is removed.
class NewViewFile final : public OsFile {
 public:
  NewViewFile(int fd, std::string hidden, std::string target, posix::SignalTemp temp)
      : file_(fd, /*can_read=*/false, /*can_write=*/true),
        hidden_(std::move(hidden)),
        target_(std::move(target)),
        temp_(std::move(temp)) {}
  ~NewViewFile() override { Discard(); }
  NewViewFile(const NewViewFile&) = delete;
  NewViewFile& operator=(const NewViewFile&) = delete;

  int Read(void* buffer, std::size_t n, std::size_t* got) override { return file_.Read(buffer, n, got); }
  int Write(const void* buffer, std::size_t n, std::size_t* put) override { return file_.Write(buffer, n, put); }
  int Seek(std::uint64_t position) override { return file_.Seek(position); }
  int SeekEnd(std::uint64_t* position) override { return file_.SeekEnd(position); }
  int Size(std::uint64_t* size) override { return file_.Size(size); }
  int Truncate(std::uint64_t size) override { return file_.Truncate(size); }

  int Close() override {
    if (done_) return kInvalidHandle;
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

 private:
  // Renamed over the target; an unnamed file (no hidden name) is linked
  // at it, where nothing else took the name meanwhile.
  bool TakeName() {
    if (!hidden_.empty()) return posix::Sys().rename(hidden_.c_str(), target_.c_str()) == 0;
    const std::string self = "/proc/self/fd/" + std::to_string(file_.fd());
    return posix::Sys().linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0;
  }

  void Discard() {
    if (done_) return;
    done_ = true;
    temp_.Clear();
    if (!hidden_.empty()) posix::Sys().unlink(hidden_.c_str());
    static_cast<void>(file_.Close());
  }

  posix::PosixFile file_;
  std::string hidden_;
  std::string target_;
  posix::SignalTemp temp_;
  bool done_ = false;
};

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
  const int error = posix::CreateHiddenFile(target, perms, euid, &hidden, &fd, &temp);
  if (error != 0) return posix::ErrnoCode(error, posix::Missing::kPath);
  // The umask took bits the old page had: they go back.
  if ((perms & mask) != 0) static_cast<void>(posix::Sys().fchmod(fd, perms));
  *file = std::make_unique<NewViewFile>(fd, std::move(hidden), target, std::move(temp));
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
  *file = std::make_unique<posix::PosixFile>(fd, /*can_read=*/false, /*can_write=*/true);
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

// Whether every link on the way from path to what it leads to may be
// followed (follow_rule.h). A link whose text names nothing (one of /proc
// to a pipe) ends the walk; the open that follows judges it.
bool MayFollowEvery(const std::string& path) {
  std::string at = path;
  for (int followed = 0; followed < kMostLinks; ++followed) {
    struct stat st {};
    if (posix::Sys().lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    if (!posix::MayFollow(at.c_str(), geteuid())) return false;
    char text[PATH_MAX];
    const ssize_t n = posix::Sys().readlink(at.c_str(), text, sizeof text);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof text) return true;
    const std::string_view next(text, static_cast<std::size_t>(n));
    if (next.front() == '/') {
      at = next;
    } else {
      at = DirectoryOf(at).append("/").append(next);
    }
  }
  return true;  // the open says ELOOP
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
  struct stat there {};
  if (posix::Sys().lstat(path.c_str(), &there) != 0) {
    if (errno != ENOENT) return posix::ErrnoCode(errno, posix::Missing::kPath);
    return StartNewFile(path, nullptr, file);
  }
  if (!S_ISLNK(there.st_mode)) return StartAt(path, there, file);
  if (!MayFollowEvery(path)) return kAccessDenied;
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
