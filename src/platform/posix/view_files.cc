#include "platform/view_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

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
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return FailErrno(why, errno);
    }
    if (got == 0) break;
    if (bytes->size() + static_cast<std::size_t>(got) > kViewFileLimit) {
      bytes->clear();
      return Fail(why, "is larger than 16 MiB");
    }
    bytes->append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

bool WriteViewFile(const std::string& path, std::string_view bytes, std::string* why) {
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  Descriptor fd(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
  if (fd.get() < 0) return FailErrno(why, errno);
  int error = 0;
  for (std::size_t done = 0; done < bytes.size() && error == 0;) {
    const ssize_t put = write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put == 0) {
      error = ENOSPC;
    } else if (errno != EINTR) {
      error = errno;
    }
  }
  if (error == 0 && close(fd.release()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    return FailErrno(why, error);
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    unlink(temporary.c_str());
    return FailErrno(why, saved);
  }
  return true;
}

}  // namespace qdl
