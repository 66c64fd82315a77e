#include "platform/posix/replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <utility>

#include "platform/errors.h"
#include "platform/posix/error_map.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/restore_signal.h"

namespace qdl::posix {

namespace {

constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kNewFileMode = 0666;  // less the umask
// A hidden file this old is no node's work in progress any more.
constexpr time_t kStaleSeconds = 60;
// How long a fresh hidden file of another node is waited for to go.
constexpr int kBusyWaitMs = 2000;
constexpr int kBusyStepMs = 10;
constexpr int kAttempts = 8;

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool g_hidden_names_only = false;

// An unnamed file is linked by its /proc/self/fd entry; without /proc the
// hidden name is used from the start.
bool CanLinkUnnamed() {
  static const bool can = access("/proc/self/fd", X_OK) == 0;
  return can && !g_hidden_names_only;
}

// What open(O_TMPFILE) reports where the file system has no unnamed files.
bool NoUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

void SleepMs(int ms) {
  timespec step{0, static_cast<long>(ms) * 1000000L};
  while (nanosleep(&step, &step) != 0 && errno == EINTR) {
  }
}

// The hidden name, made exclusively: a fresh one is another node's and is
// waited for; a stale one, or anything but a regular file, is removed.
int CreateHidden(const std::string& hidden, mode_t perms, int* fd) {
  int waited_ms = 0;
  for (int attempt = 0; attempt < kAttempts;) {
    *fd = open(hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, perms);
    if (*fd >= 0) {
      SetSignalTempPath(hidden.c_str());
      return 0;
    }
    if (errno != EEXIST) return errno;
    struct stat st {};
    if (lstat(hidden.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      ++attempt;  // gone meanwhile: try again
      continue;
    }
    if (!S_ISREG(st.st_mode) || time(nullptr) - st.st_mtime > kStaleSeconds) {
      if (unlink(hidden.c_str()) != 0 && errno != ENOENT) return errno;
      ++attempt;
      continue;
    }
    if (waited_ms >= kBusyWaitMs) return EEXIST;
    SleepMs(kBusyStepMs);
    waited_ms += kBusyStepMs;
  }
  return EEXIST;
}

// The old file's group, and for root its owner, where the system allows;
// refused, the new file keeps the program's.
void KeepOwner(int fd, const ReplaceTarget& target) {
  const bool root = target.euid == 0;
  const uid_t uid = root && target.old.st_uid != target.euid ? target.old.st_uid : static_cast<uid_t>(-1);
  const gid_t gid = target.old.st_gid != target.egid ? target.old.st_gid : static_cast<gid_t>(-1);
  if ((uid != static_cast<uid_t>(-1) || gid != static_cast<gid_t>(-1)) && fchown(fd, uid, gid) != 0) {
    return;  // refused: the program's own
  }
}

class ReplacementFile final : public OsFile {
 public:
  ReplacementFile(ReplaceTarget target, int fd, bool named)
      : target_(std::move(target)),
        hidden_(HiddenNameFor(target_.path)),
        file_(fd, /*can_read=*/false, /*can_write=*/true),
        named_(named) {}
  ~ReplacementFile() override { Discard(); }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  int Read(void* buffer, std::size_t n, std::size_t* got) override { return file_.Read(buffer, n, got); }
  int Write(const void* buffer, std::size_t n, std::size_t* put) override {
    return file_.Write(buffer, n, put);
  }
  int Seek(std::uint64_t position) override { return file_.Seek(position); }
  int SeekEnd(std::uint64_t* position) override { return file_.SeekEnd(position); }
  int Size(std::uint64_t* size) override { return file_.Size(size); }
  int Truncate(std::uint64_t size) override { return file_.Truncate(size); }

  // Puts the new file in the target's place.
  int Close() override {
    if (done_) return kInvalidHandle;
    const int error = named_ ? RenameHidden() : LinkAndRename();
    if (error != 0) {
      Discard();
      return ErrnoCode(error);
    }
    done_ = true;
    const int closed = file_.Close();
    ReleaseOld();
    if (target_.on_new_name) target_.on_new_name();
    return closed;
  }

 private:
  int LinkAndRename() {
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", file_.fd());
    SetSignalTempPath(hidden_.c_str());
    int error = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      error = linkat(AT_FDCWD, self, AT_FDCWD, hidden_.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
      if (error != EEXIST) break;
      // A whole new file that a kill left, or another node's in the moment
      // before its rename: ours takes its place.
      if (unlink(hidden_.c_str()) != 0 && errno != ENOENT) {
        error = errno;
        break;
      }
    }
    if (error == 0 && rename(hidden_.c_str(), target_.path.c_str()) != 0) {
      // ENOENT: another node replacing the same target moved our file into
      // place (its own rename then finds nothing): the target is whole.
      error = errno == ENOENT ? 0 : errno;
      if (error != 0) unlink(hidden_.c_str());
    }
    ClearSignalTempPath();
    return error;
  }

  int RenameHidden() {
    // The hidden name must still be ours: never put another node's file,
    // perhaps half written, in the target's place.
    struct stat mine {}, there {};
    if (fstat(file_.fd(), &mine) != 0) return errno;
    if (lstat(hidden_.c_str(), &there) != 0 || mine.st_dev != there.st_dev ||
        mine.st_ino != there.st_ino) {
      named_ = false;  // not ours to remove
      return EACCES;
    }
    if (rename(hidden_.c_str(), target_.path.c_str()) != 0) return errno;
    named_ = false;
    ClearSignalTempPath();
    return 0;
  }

  void Discard() {
    if (done_) return;
    done_ = true;
    if (named_) {
      unlink(hidden_.c_str());
      ClearSignalTempPath();
    }
    static_cast<void>(file_.Close());
    ReleaseOld();
  }

  void ReleaseOld() {
    if (target_.old_fd >= 0) close(target_.old_fd);
    target_.old_fd = -1;
  }

  ReplaceTarget target_;
  std::string hidden_;
  PosixFile file_;
  bool named_;  // the hidden name is ours and holds the new file
  bool done_ = false;
};

}  // namespace

std::string HiddenNameFor(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::size_t leaf = slash == std::string::npos ? 0 : slash + 1;
  return target.substr(0, leaf) + "." + target.substr(leaf) + ".tmp";
}

void UseHiddenNamesOnly(bool only) { g_hidden_names_only = only; }

int StartReplacement(ReplaceTarget target, std::unique_ptr<OsFile>* file) {
  file->reset();
  const mode_t perms = target.old_fd >= 0 ? (target.old.st_mode & kPermissionBits)
                                          : (kNewFileMode & ~target.umask);
  int fd = -1;
  bool named = false;
  if (CanLinkUnnamed()) {
    fd = open(DirectoryOf(target.path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, perms);
    if (fd < 0 && !NoUnnamedFiles(errno)) {
      const int error = errno;
      if (target.old_fd >= 0) close(target.old_fd);
      return ErrnoCode(error, Missing::kPath);
    }
  }
  if (fd < 0) {
    named = true;
    const int error = CreateHidden(HiddenNameFor(target.path), perms, &fd);
    if (error != 0) {
      if (target.old_fd >= 0) close(target.old_fd);
      return ErrnoCode(error, Missing::kPath);
    }
  }
  // The umask took bits the old file had: they go back.
  if ((perms & target.umask) != 0) static_cast<void>(fchmod(fd, perms));
  if (target.old_fd >= 0) KeepOwner(fd, target);
  *file = std::make_unique<ReplacementFile>(std::move(target), fd, named);
  return kOk;
}

}  // namespace qdl::posix
