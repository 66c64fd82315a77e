#include "platform/posix/posix_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/errors.h"
#include "platform/posix/error_map.h"
#include "platform/posix/fixed_time.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/restore_signal.h"
#include "platform/posix/share_lock.h"
#include "platform/posix/wildcard.h"
#include "platform/system.h"

namespace qdl {

std::unique_ptr<Platform> MakeSystemPlatform(int argc, char** argv) {
  return std::make_unique<posix::PosixPlatform>(argc, argv);
}

namespace posix {

namespace {

constexpr mode_t kNewFileMode = 0666;  // less the umask

// Read-write underneath whenever the program writes: the share locks are
// shared locks, which need a descriptor open for reading.
int OpenFlags(OpenMode mode) {
  const int access = AccessOf(mode) == Access::kRead ? O_RDONLY : O_RDWR;
  return access | O_CLOEXEC | O_NOCTTY;
}

int OpenAt(const char* path, int flags, int* fd) {
  *fd = open(path, flags, kNewFileMode);
  return *fd < 0 ? errno : 0;
}

}  // namespace

PosixPlatform::PosixPlatform(int argc, char** argv) : argc_(argc), argv_(argv) {
  if (const char* fixed = std::getenv("QDL_FIXED_TIME")) {
    fixed_time_ = ParseFixedTime(fixed, &fixed_now_);
  }
  InstallSignalHandlers();
}

int PosixPlatform::Admit(int fd, OpenMode mode, bool can_lock) {
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    const int code = ErrnoCode(errno);
    close(fd);
    return code;
  }
  if (S_ISDIR(st.st_mode)) {
    close(fd);
    return kAccessDenied;
  }
  const int code = TakeShareLocks(fd, ShareOf(mode), can_lock);
  if (code != kOk) close(fd);
  return code;
}

int PosixPlatform::OpenExisting(std::string_view path, OpenMode mode, bool append,
                                std::unique_ptr<OsFile>* file) {
  file->reset();
  const int flags = OpenFlags(mode) | (append ? O_APPEND : 0);
  int fd = -1;
  bool can_lock = true;
  int code = resolver_.Reach(path, [&](const char* real) {
    can_lock = true;
    int error = OpenAt(real, flags, &fd);
    if (error == EACCES && AccessOf(mode) == Access::kWrite) {
      // Writable but not readable: it holds no locks of its own, the
      // tests against other opens are still made.
      error = OpenAt(real, (flags & ~O_RDWR) | O_WRONLY, &fd);
      can_lock = false;
    }
    return error;
  });
  if (code != kOk) return code;
  code = Admit(fd, mode, can_lock);
  if (code != kOk) return code;
  if (append && lseek(fd, 0, SEEK_END) < 0) {
    code = ErrnoCode(errno);
    close(fd);
    return code;
  }
  const Access access = AccessOf(mode);
  *file = std::make_unique<PosixFile>(fd, access != Access::kWrite, access != Access::kRead);
  return kOk;
}

int PosixPlatform::Open(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) {
  return OpenExisting(path, mode, /*append=*/false, file);
}

int PosixPlatform::OpenAppend(std::string_view path, OpenMode mode,
                              std::unique_ptr<OsFile>* file) {
  return OpenExisting(path, mode, /*append=*/true, file);
}

int PosixPlatform::Create(std::string_view path, OpenMode mode, CreateKind kind,
                          std::unique_ptr<OsFile>* file) {
  file->reset();
  // Read-write whatever the mode: the file is emptied through it.
  const int flags = O_RDWR | O_CLOEXEC | O_NOCTTY;
  std::string missing;
  int fd = -1;
  int code = kOk;
  if (kind == CreateKind::kNewOnly) {
    code = resolver_.Reach(
        path,
        [](const char* real) {
          struct stat st {};
          return lstat(real, &st) == 0 ? 0 : errno;
        },
        &missing);
    if (code == kOk) return kOk;  // something of the name is there
    if (code != kFileNotFound) return code;
    const int error = OpenAt(missing.c_str(), flags | O_CREAT | O_EXCL, &fd);
    if (error == EEXIST) return kOk;
    if (error != 0) return ErrnoCode(error, Missing::kPath);
    resolver_.Created(missing);
  } else {
    code = resolver_.Reach(path, [&](const char* real) { return OpenAt(real, flags, &fd); },
                           &missing);
    if (code == kFileNotFound) {
      // Not there in any case: the name as written. Without O_EXCL, so a
      // file another program made meanwhile is the one reused.
      const int error = OpenAt(missing.c_str(), flags | O_CREAT, &fd);
      if (error != 0) return ErrnoCode(error, Missing::kPath);
      resolver_.Created(missing);
    } else if (code != kOk) {
      return code;
    }
  }
  code = Admit(fd, mode, /*can_lock=*/true);
  if (code != kOk) return code;
  // Emptied only now that no other open denies writing it.
  if (kind == CreateKind::kReplace && ftruncate(fd, 0) != 0) {
    code = ErrnoCode(errno);
    close(fd);
    return code;
  }
  const Access access = AccessOf(mode);
  *file = std::make_unique<PosixFile>(fd, access != Access::kWrite, access != Access::kRead);
  return kOk;
}

// Not offered yet: whole-file replacement comes with the banners' switch to it.
int PosixPlatform::Replace(std::string_view, OpenMode, std::unique_ptr<OsFile>* file) {
  file->reset();
  return kInvalidFunction;
}

int PosixPlatform::Search(std::string_view pattern) {
  // The wildcards of the last component only: look at what follows the
  // last separator.
  const std::size_t last = pattern.find_last_of("/\\");
  std::string_view leaf = last == std::string_view::npos ? pattern : pattern.substr(last + 1);
  if (last == std::string_view::npos && leaf.size() >= 2 && leaf[1] == ':') leaf.remove_prefix(2);
  if (HasWildcards(leaf)) return resolver_.SearchWildcard(pattern);
  return resolver_.Reach(pattern, [](const char* real) {
    struct stat st {};
    return lstat(real, &st) == 0 ? 0 : errno;
  });
}

}  // namespace posix
}  // namespace qdl
