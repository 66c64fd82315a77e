#include "platform/posix/share_lock.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/errors.h"

namespace qdl::posix {

namespace {

constexpr off_t kShareBase = off_t{1} << 62;

enum ShareByte { kReading = 0, kWriting = 1, kDenyingRead = 2, kDenyingWrite = 3 };

// No OFD locks here: the file is used without the convention.
bool Unsupported(int error) {
  return error == EINVAL || error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

enum class Step { kDone, kConflict, kUnsupported };

// Locks (or tests) each run of adjacent bytes set in mask, one call a run.
Step ForEachRun(int fd, unsigned mask, bool test) {
  for (int first = 0; first < 4;) {
    if ((mask & (1u << first)) == 0) {
      ++first;
      continue;
    }
    int last = first;
    while (last + 1 < 4 && (mask & (1u << (last + 1))) != 0) ++last;
    struct flock lock {};
    lock.l_type = test ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kShareBase + first;
    lock.l_len = last - first + 1;
    lock.l_pid = 0;
    if (fcntl(fd, test ? F_OFD_GETLK : F_OFD_SETLK, &lock) != 0) {
      if (Unsupported(errno)) return Step::kUnsupported;
      return Step::kConflict;  // EAGAIN: a lock outside the convention
    }
    if (test && lock.l_type != F_UNLCK) return Step::kConflict;
    first = last + 1;
  }
  return Step::kDone;
}

}  // namespace

ShareRequest ShareOf(OpenMode mode) {
  ShareRequest request;
  const Access access = AccessOf(mode);
  request.reads = access != Access::kWrite;
  request.writes = access != Access::kRead;
  request.denies_read = DeniesRead(mode);
  request.denies_write = DeniesWrite(mode);
  return request;
}

int TakeShareLocks(int fd, const ShareRequest& request, bool can_lock) {
  // What the open does, the byte it locks for it, and the byte of other
  // opens that it conflicts with.
  const struct {
    bool requested;
    ShareByte own;
    ShareByte opposing;
  } kinds[] = {
      {request.reads, kReading, kDenyingRead},
      {request.writes, kWriting, kDenyingWrite},
      {request.denies_read, kDenyingRead, kReading},
      {request.denies_write, kDenyingWrite, kWriting},
  };
  unsigned own = 0, opposing = 0;
  for (const auto& kind : kinds) {
    if (!kind.requested) continue;
    own |= 1u << kind.own;
    opposing |= 1u << kind.opposing;
  }
  if (can_lock) {
    const Step locked = ForEachRun(fd, own, /*test=*/false);
    if (locked == Step::kUnsupported) return kOk;
    if (locked == Step::kConflict) return kSharingViolation;
  }
  return ForEachRun(fd, opposing, /*test=*/true) == Step::kConflict ? kSharingViolation : kOk;
}

}  // namespace qdl::posix
