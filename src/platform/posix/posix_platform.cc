#include "platform/posix/posix_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/common/fixed_time.h"
#include "platform/common/path_parts.h"
#include "platform/common/wildcard.h"
#include "platform/errors.h"
#include "platform/posix/error_map.h"
#include "platform/posix/follow_rule.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/replacement.h"
#include "platform/posix/restore_signal.h"
#include "platform/posix/share_lock.h"
#include "platform/posix/system_calls.h"
#include "platform/system.h"

namespace qdl {

std::unique_ptr<Platform> MakeSystemPlatform(int argc, char** argv) {
  return std::make_unique<posix::PosixPlatform>(argc, argv);
}

namespace posix {

namespace {

constexpr mode_t kNewFileMode = 0666;  // less the umask

// Read-write underneath whenever the program writes: the share locks are
// shared locks, which need a descriptor open for reading. Never blocking:
// a FIFO in a file's place must not hold the run (it is refused below).
int OpenFlags(OpenMode mode) {
  const int access = AccessOf(mode) == Access::kRead ? O_RDONLY : O_RDWR;
  return access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
}

int OpenAt(const char* path, int flags, int* fd) {
  *fd = Sys().open(path, flags, kNewFileMode);
  return *fd < 0 ? errno : 0;
}

// Whether something of the name is there, of any kind, links not followed.
constexpr auto EntryThere = [](const char* path) {
  struct stat st {};
  return Sys().lstat(path, &st) == 0 ? 0 : errno;
};

// Descriptors 0, 1 and 2 that the process was started without are opened
// on /dev/null first, so that no file of the run takes one of their
// numbers (the console's text would land in it).
void OpenMissingStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (Sys().fcntl(fd, F_GETFD, 0) != -1 || errno != EBADF) continue;
    const int null = Sys().open("/dev/null", O_RDWR | O_NOCTTY, 0);
    if (null >= 0 && null != fd) Sys().close(null);  // a lower one was free: taken by now
  }
}

}  // namespace

PosixPlatform::PosixPlatform(int argc, char** argv) : argc_(argc), argv_(argv) {
  OpenMissingStandardStreams();
  if (const char* fixed = std::getenv("QDL_FIXED_TIME")) {
    fixed_time_ = ParseFixedTime(fixed, &fixed_now_);
  }
  umask_ = umask(0);
  umask(umask_);
  euid_ = geteuid();
  egid_ = getegid();
  InstallSignalHandlers();
}

// A regular file, or a device to write such as /dev/null; a directory, a
// FIFO or a socket in a file's place is refused like a directory, and so
// is a device to read (/dev/zero would never end).
int PosixPlatform::Admit(int fd, OpenMode mode, bool can_lock) {
  struct stat st {};
  if (Sys().fstat(fd, &st) != 0) {
    const int code = ErrnoCode(errno);
    Sys().close(fd);
    return code;
  }
  const bool device = !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
  if (S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) ||
      (device && AccessOf(mode) != Access::kWrite)) {
    Sys().close(fd);
    return kAccessDenied;
  }
  // A device written as it always is.
  if (device) {
    const int flags = Sys().fcntl(fd, F_GETFL, 0);
    if (flags != -1) Sys().fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  const int code = TakeShareLocks(fd, ShareOf(mode), can_lock);
  if (code != kOk) Sys().close(fd);
  return code;
}

int PosixPlatform::OpenExisting(std::string_view path, OpenMode mode, bool append,
                                std::unique_ptr<OsFile>* file) {
  file->reset();
  const int flags = OpenFlags(mode) | (append ? O_APPEND : 0);
  int fd = -1;
  bool can_lock = true;
  const bool writes = AccessOf(mode) != Access::kRead;
  // A link in the file's place is followed by a writing open only when
  // MayFollow says so of every link of its chain.
  const auto open_checked = [&](const char* real, int open_flags) {
    if (!writes) return OpenAt(real, open_flags, &fd);
    const int error = OpenAt(real, open_flags | O_NOFOLLOW, &fd);
    if (error != ELOOP) return error;
    return WalkLinks(real, euid_, /*directories=*/false).allowed ? OpenAt(real, open_flags, &fd) : EACCES;
  };
  int code = resolver_.Reach(path, [&](const char* real) {
    can_lock = true;
    int error = open_checked(real, flags);
    if (error == EACCES && AccessOf(mode) == Access::kWrite) {
      // Writable but not readable: it holds no locks of its own, the
      // tests against other opens are still made.
      error = open_checked(real, (flags & ~O_RDWR) | O_WRONLY);
      can_lock = false;
    }
    return error;
  });
  if (code != kOk) return code;
  code = Admit(fd, mode, can_lock);
  if (code != kOk) return code;
  if (append && Sys().lseek(fd, 0, SEEK_END) < 0) {
    code = ErrnoCode(errno);
    Sys().close(fd);
    return code;
  }
  const Access access = AccessOf(mode);
  // What is appended (the log) is on the disk when the file is closed.
  *file = std::make_unique<PosixFile>(fd, access != Access::kWrite, access != Access::kRead,
                                      /*durable=*/append && access != Access::kRead);
  return kOk;
}

int PosixPlatform::Open(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) {
  return OpenExisting(path, mode, /*append=*/false, file);
}

int PosixPlatform::OpenAppend(std::string_view path, OpenMode mode,
                              std::unique_ptr<OsFile>* file) {
  return OpenExisting(path, mode, /*append=*/true, file);
}

int PosixPlatform::Create(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) {
  file->reset();
  std::string missing;
  int code = resolver_.Reach(path, EntryThere, &missing);
  if (code == kOk) return kOk;  // something of the name is there
  if (code != kFileNotFound) return code;
  int fd = -1;
  // Read-write whatever the mode: the share locks need reading.
  const int error = OpenAt(missing.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_CREAT | O_EXCL, &fd);
  if (error == EEXIST) return kOk;
  if (error != 0) return ErrnoCode(error, Missing::kPath);
  resolver_.Created(missing);
  code = Admit(fd, mode, /*can_lock=*/true);
  // Another node opened the new file in the moment since it was made, and
  // its share mode excludes this open: the file is there, and another's.
  if (code == kSharingViolation) return kOk;
  if (code != kOk) return code;
  const Access access = AccessOf(mode);
  *file = std::make_unique<PosixFile>(fd, access != Access::kWrite, access != Access::kRead);
  return kOk;
}

int PosixPlatform::OpenReplaced(std::string_view path, OpenMode mode, ReplaceTarget* target) {
  std::string missing;
  int fd = -1;
  // The file in the target's place, opened for writing as any writer
  // would, but never through a link and never blocking.
  int code = resolver_.Reach(
      path,
      [&](const char* real) {
        target->path = real;
        const int error = OpenAt(real, O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, &fd);
        // A link, or a socket: replaced, never opened.
        return error == ELOOP || error == ENXIO ? 0 : error;
      },
      &missing);
  if (code == kFileNotFound) {
    target->path = missing;
    target->on_new_name = [this, missing]() { resolver_.Created(missing); };
  } else if (code != kOk) {
    return code;
  } else if (fd >= 0) {
    if (Sys().fstat(fd, &target->old) != 0 || !S_ISREG(target->old.st_mode)) {
      Sys().close(fd);  // a FIFO or a device: replaced, never written
      fd = -1;
    } else if ((code = TakeShareLocks(fd, ShareOf(mode))) != kOk) {
      Sys().close(fd);
      return code;
    }
  }
  target->old_fd = fd;
  target->share = ShareOf(mode);
  target->memory = &replace_memory_;
  target->batch = &replace_batch_;
  target->umask = umask_;
  target->euid = euid_;
  target->egid = egid_;
  return kOk;
}

int PosixPlatform::Replace(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) {
  file->reset();
  ReplaceTarget target;
  const int code = OpenReplaced(path, mode, &target);
  if (code != kOk) return code;
  return StartReplacement(std::move(target), file);
}

int PosixPlatform::ProbeReplace(std::string_view path, OpenMode mode) {
  ReplaceTarget target;
  int code = OpenReplaced(path, mode, &target);
  if (code == kOk) code = ProbeReplacement(target);
  if (target.old_fd >= 0) Sys().close(target.old_fd);
  return code;
}

int PosixPlatform::FinishReplacements(std::string* failed) {
  failed->clear();
  return replace_batch_.Finish(failed);
}

int PosixPlatform::Search(std::string_view pattern) {
  // The wildcards of the last component only: look at what follows the
  // last separator, or the drive.
  std::size_t start = HasDrive(pattern) ? 2 : 0;
  for (std::size_t i = start; i < pattern.size(); ++i) {
    if (IsSeparator(pattern[i])) start = i + 1;
  }
  const std::string_view leaf = pattern.substr(start);
  if (HasWildcards(leaf)) return resolver_.SearchWildcard(pattern);
  return resolver_.Reach(pattern, EntryThere);
}

}  // namespace posix
}  // namespace qdl
