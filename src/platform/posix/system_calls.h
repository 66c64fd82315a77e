// The system calls of the backend's files, as one table: the real calls
// by default, any of them replaced for the life of a scope in a test, so
// that a test can make the kernel refuse a rename, an attribute or a lock
// where no file system at hand would. Every file operation of the backend
// goes through it, but the signal handlers' (restore_signal.cc), which
// must stay what the kernel gives them.
//
// Each entry behaves as the call of its name: -1 (or a null) and errno on
// failure.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

namespace qdl::posix {

struct SystemCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*read)(int fd, void* buffer, size_t n);
  ssize_t (*write)(int fd, const void* buffer, size_t n);
  off_t (*lseek)(int fd, off_t offset, int whence);
  int (*poll)(pollfd* fds, nfds_t n, int timeout_ms);
  int (*fstat)(int fd, struct stat* st);
  int (*stat)(const char* path, struct stat* st);
  int (*lstat)(const char* path, struct stat* st);
  int (*faccessat)(int dir_fd, const char* path, int mode, int flags);
  int (*statx)(int dir_fd, const char* path, int flags, unsigned mask, struct statx* st);
  int (*ftruncate)(int fd, off_t length);
  int (*fcntl)(int fd, int command, int argument);  // F_GETFD, F_GETFL, F_SETFL
  int (*lock)(int fd, int command, struct flock* lock);  // fcntl's F_OFD_SETLK, F_OFD_GETLK
  int (*rename)(const char* from, const char* to);
  int (*linkat)(int from_dir, const char* from, int to_dir, const char* to, int flags);
  int (*unlink)(const char* path);
  ssize_t (*flistxattr)(int fd, char* names, size_t size);
  ssize_t (*fgetxattr)(int fd, const char* name, void* value, size_t size);
  int (*fsetxattr)(int fd, const char* name, const void* value, size_t size, int flags);
  int (*fchown)(int fd, uid_t uid, gid_t gid);
  int (*fchmod)(int fd, mode_t mode);
  // The barriers: a file's bytes (fdatasync), a file whole, a directory's
  // names among it (fsync), everything of one file system (syncfs).
  int (*fdatasync)(int fd);
  int (*fsync)(int fd);
  int (*syncfs)(int fd);
  DIR* (*fdopendir)(int fd);
  dirent* (*readdir)(DIR* dir);  // null and errno 0 at the end
  int (*closedir)(DIR* dir);
  char* (*getcwd)(char* buffer, size_t size);
  int (*statvfs)(const char* path, struct statvfs* fs);
  int (*ioctl)(int fd, unsigned long request, void* argument);  // TIOCGWINSZ
  int (*isatty)(int fd);  // 1, or 0 and errno
  char* (*realpath)(const char* path, char* resolved);
  ssize_t (*readlink)(const char* path, char* buffer, size_t size);
};

namespace detail {
extern SystemCalls g_system_calls;
}  // namespace detail

// The table in use.
inline const SystemCalls& Sys() { return detail::g_system_calls; }

// The kernel's own calls, for an override that hands most cases on.
const SystemCalls& RealSystemCalls();

// Tests: the entries set through it are in use until the end of its
// scope; the table before comes back after.
class ScopedSystemCalls {
 public:
  ScopedSystemCalls() : saved_(detail::g_system_calls) {}
  ~ScopedSystemCalls() { detail::g_system_calls = saved_; }
  ScopedSystemCalls(const ScopedSystemCalls&) = delete;
  ScopedSystemCalls& operator=(const ScopedSystemCalls&) = delete;

  SystemCalls* operator->() { return &detail::g_system_calls; }

 private:
  SystemCalls saved_;
};

}  // namespace qdl::posix
