#include "platform/view_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/errors.h"
#include "platform/posix/error_map.h"
#include "platform/posix/replacement.h"

namespace qdl {

std::vector<std::string> ExpandViewArgument(const std::string& argument) { return {argument}; }

namespace {

// Closes a descriptor on every path.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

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
    const ssize_t got = read(fd, buffer, sizeof buffer);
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
  Descriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    // A socket cannot be opened at all.
    if (errno == ENXIO) return Fail(why, "is a socket, not a file");
    return FailErrno(why, errno);
  }
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) return FailErrno(why, errno);
  if (const char* refused = KindRefused(st.st_mode)) return Fail(why, refused);
  if (S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) > kViewFileLimit) {
    return Fail(why, "is larger than 16 MiB");
  }
  // A character device (a terminal, /dev/null) is read as it comes.
  const int flags = fcntl(fd.get(), F_GETFL);
  if (flags < 0 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return FailErrno(why, errno);
  return ReadToEnd(fd.get(), bytes, why);
}

bool StandardOutputIsTerminal() { return isatty(1) != 0; }

bool ReadViewInput(std::string* bytes, std::string* why) {
  bytes->clear();
  return ReadToEnd(0, bytes, why);
}

int StartViewFile(const std::string& path, std::unique_ptr<OsFile>* file) {
  file->reset();
  if (path.find('\0') != std::string::npos) return kInvalidName;
  posix::ReplaceTarget target;
  target.path = path;
  // What is in path's place, opened as any writer would, never through a
  // link and never blocking: the new file takes its permissions.
  const int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0 && errno != ENOENT && errno != ELOOP && errno != ENXIO) return posix::ErrnoCode(errno);
  if (fd >= 0 && (fstat(fd, &target.old) != 0 || !S_ISREG(target.old.st_mode))) {
    close(fd);  // a FIFO or a device: replaced, never written
  } else {
    target.old_fd = fd;
  }
  target.umask = umask(0);
  umask(target.umask);
  target.euid = geteuid();
  target.egid = getegid();
  return posix::StartReplacement(std::move(target), file);
}

}  // namespace qdl
