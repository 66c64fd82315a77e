/*
 * Reads, writes, positions, resizes and closes a file through one descriptor, turning each errno
 * that ends a call into a platform code. Calls go through the Sys() table. Operations first check
 * that the descriptor is still held, then the access granted at opening, so a refused call makes
 * no system call. Closing gives the descriptor up for good, and the destructor does the same for a
 * file still open.
 */
#include "platform/posix/posix_file.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "platform/errors.h"
#include "platform/posix/error_map.h"
#include "platform/posix/system_calls.h"

namespace qdl::posix {

namespace {

// A descriptor set non-blocking by another program that shares it (a
// pipe's reader that is slow): its EAGAIN says to wait until it takes more.
void WaitForRoom(int fd) {
  // The result of the wait is not examined: a reader that went away ends it too, and the next
  // write reports that error.
  pollfd room{fd, POLLOUT, 0};
  while (Sys().poll(&room, 1, -1) < 0 && errno == EINTR) {
  }
}

// What was written on the disk: 0 or the errno. A device or a pipe
// (EINVAL) takes no barrier.
int SyncData(int fd) { return Sys().fdatasync(fd) == 0 || errno == EINVAL ? 0 : errno; }

}  // namespace

PosixFile::~PosixFile() {
  if (fd_ < 0) return;
  // A destructor has no way to return a code, so a caller that must know whether the data reached
  // the disk calls Close.
  if (durable_) static_cast<void>(SyncData(fd_));
  Sys().close(fd_);
}


int PosixFile::Read(void* buffer, std::size_t n, std::size_t* got) {
  *got = 0;
  if (fd_ < 0) return kInvalidHandle;
  if (!can_read_) return kAccessDenied;
  for (;;) {
    const ssize_t r = Sys().read(fd_, buffer, n);
    // Zero bytes is the end of the file, and a short read is returned as it is.
    if (r >= 0) {
      *got = static_cast<std::size_t>(r);
      return kOk;
    }
    if (errno != EINTR) return ErrnoCode(errno);
  }
}

// With n = 10 and a first write of 4, the second is asked for 6 from offset 4; should that fail,
// *put is 4.
int WriteAll(int fd, const void* buffer, std::size_t n, std::size_t* put) {
  const char* bytes = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t w = Sys().write(fd, bytes + done, n - done);
    if (w > 0) {
      done += static_cast<std::size_t>(w);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      WaitForRoom(fd);
    } else {
      *put = done;
      return w < 0 ? ErrnoCode(errno) : kDiskFull;
    }
  }
  *put = done;
  return kOk;
}

int PosixFile::Write(const void* buffer, std::size_t n, std::size_t* put) {
  *put = 0;
  if (fd_ < 0) return kInvalidHandle;
  if (!can_write_) return kAccessDenied;
  return WriteAll(fd_, buffer, n, put);
}

int PosixFile::Seek(std::uint64_t position) {
  if (fd_ < 0) return kInvalidHandle;
  // off_t is signed: a larger position would turn negative in the cast below.
  if (position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    return kInvalidParameter;
  }
  if (Sys().lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) return ErrnoCode(errno);
  return kOk;
}

int PosixFile::SeekEnd(std::uint64_t* position) {
  *position = 0;
  if (fd_ < 0) return kInvalidHandle;
  const off_t end = Sys().lseek(fd_, 0, SEEK_END);
  if (end < 0) return ErrnoCode(errno);
  *position = static_cast<std::uint64_t>(end);
  return kOk;
}

int PosixFile::Size(std::uint64_t* size) {
  *size = 0;
  if (fd_ < 0) return kInvalidHandle;
  struct stat st {};
  if (Sys().fstat(fd_, &st) != 0) return ErrnoCode(errno);
  *size = static_cast<std::uint64_t>(st.st_size);
  return kOk;
}

int PosixFile::Truncate(std::uint64_t size) {
  if (fd_ < 0) return kInvalidHandle;
  if (!can_write_) return kAccessDenied;
  if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return kInvalidParameter;
  for (;;) {
    // The file position does not move, even when it now lies past the end.
    if (Sys().ftruncate(fd_, static_cast<off_t>(size)) == 0) return kOk;
    if (errno != EINTR) return ErrnoCode(errno);
  }
}

int PosixFile::Close() {
  if (fd_ < 0) return kInvalidHandle;
  const int fd = fd_;
  // Cleared before anything can fail, so neither a second Close nor the destructor touches a
  // number the system may have reused.
  fd_ = -1;
  const int synced = durable_ ? SyncData(fd) : 0;
  if (synced != 0) {
    Sys().close(fd);
    return ErrnoCode(synced);
  }
  // Linux releases the descriptor even when close reports EINTR: never
  // close it twice.
  if (Sys().close(fd) != 0 && errno != EINTR) return ErrnoCode(errno);
  return kOk;
}

}  // namespace qdl::posix
