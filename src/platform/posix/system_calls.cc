/*
 * Fills a constant table with the C library's calls and starts the table in use as a copy of it.
 * Callers reach the copy through Sys(), and ScopedSystemCalls changes entries there and puts them
 * back, while the constant stays untouched.
 */
#include "platform/posix/system_calls.h"

#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>

#include <cstdio>

namespace qdl::posix {

namespace {

// The calls whose C declarations take more than one form (open, fcntl
// and ioctl are variadic), each through a function of the table's own
// type.
constexpr SystemCalls kRealCalls = {
    .open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    .close = ::close,
    .read = ::read,
    .write = ::write,
    .lseek = ::lseek,
    .poll = ::poll,
    .fstat = [](int fd, struct stat* st) { return ::fstat(fd, st); },
    .stat = [](const char* path, struct stat* st) { return ::stat(path, st); },
    .lstat = [](const char* path, struct stat* st) { return ::lstat(path, st); },
    .faccessat = ::faccessat,
    .statx = [](int dir_fd, const char* path, int flags, unsigned mask, struct statx* st) {
      // Success does not promise every field asked for in mask: st->stx_mask tells which were
      // filled.
      return ::statx(dir_fd, path, flags, mask, st);
    },
    .ftruncate = ::ftruncate,
    .fcntl = [](int fd, int command, int argument) { return ::fcntl(fd, command, argument); },
    .lock = [](int fd, int command, struct flock* lock) { return ::fcntl(fd, command, lock); },
    .rename = ::rename,
    .linkat = ::linkat,
    .unlink = ::unlink,
    .flistxattr = ::flistxattr,
    .fgetxattr = ::fgetxattr,
    .fsetxattr = ::fsetxattr,
    .fchown = ::fchown,
    .fchmod = ::fchmod,
    .fdatasync = ::fdatasync,
    .fsync = ::fsync,
    .syncfs = ::syncfs,
    .fdopendir = ::fdopendir,
    .readdir = ::readdir,
    .closedir = ::closedir,
    .getcwd = ::getcwd,
    .statvfs = [](const char* path, struct statvfs* fs) { return ::statvfs(path, fs); },
    .ioctl = [](int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument); },
    .isatty = ::isatty,
    .realpath = ::realpath,
    .readlink = ::readlink,
};

}  // namespace

namespace detail {
// Initialised at compile time, so Sys() already works in other files' static constructors. Writes
// to it take no lock: replace entries only while no other thread calls through it.
constinit SystemCalls g_system_calls = kRealCalls;
}  // namespace detail

// An override of rename forwards through this table; through Sys().rename it would call itself
// without end.
const SystemCalls& RealSystemCalls() { return kRealCalls; }

}  // namespace qdl::posix
