#include "platform/posix/share_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"

namespace qdl::posix {

namespace {

constexpr off_t kShareBase = off_t{1} << 62;
constexpr int kShareBytes = 4;

enum ShareByte { kReading = 0, kWriting = 1, kDenyingRead = 2, kDenyingWrite = 3 };

// No OFD locks here: the file is used without the convention.
bool Unsupported(int error) {
  return error == EINVAL || error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

// A mark of the convention lies within the reserved bytes. A lock that
// only covers them (another program's lock of the whole file, or of a
// range running to its end) is that program's own business, no share mode.
bool IsMark(off_t start, off_t length) {
  return length > 0 && start >= kShareBase && start + length <= kShareBase + kShareBytes;
}

// The reserved bytes from start to end, one bit each.
unsigned Covered(off_t start, off_t end) {
  unsigned bits = 0;
  for (int b = 0; b < kShareBytes; ++b) {
    if (start <= kShareBase + b && kShareBase + b <= end) bits |= 1u << b;
  }
  return bits;
}

// Another program's lock over the reserved bytes hides whatever marks lie
// beneath it from F_OFD_GETLK, which tells of one conflicting lock only:
// the kernel's list of locks tells them all. True when a mark of another
// open lies on a byte of test; own holds the bytes this open marked (one
// entry of the list each). The list unreadable, nothing is seen.
bool MarkBeneath(int fd, unsigned test, unsigned own) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  FILE* list = std::fopen("/proc/locks", "re");
  if (list == nullptr) return false;
  char device[64];
  std::snprintf(device, sizeof device, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  int marks[kShareBytes] = {};
  char line[256];
  while (std::fgets(line, sizeof line, list) != nullptr) {
    // "1: OFDLCK ADVISORY  READ -1 fe:00:7840999 4611686018427387904 4611686018427387904";
    // a waiter's line has "->" after the number.
    char kind[16], mode[16], access[16], owner[24], where[64], first[24], last[24];
    if (std::sscanf(line, "%*s %15s %15s %15s %23s %63s %23s %23s", kind, mode, access, owner, where, first,
                    last) != 7 ||
        std::strcmp(access, "READ") != 0 || std::strcmp(where, device) != 0) {
      continue;
    }
    const off_t start = std::strtoll(first, nullptr, 10);
    if (std::strcmp(last, "EOF") == 0) continue;  // to the end: no mark
    const off_t end = std::strtoll(last, nullptr, 10);
    if (!IsMark(start, end - start + 1)) continue;
    const unsigned bits = Covered(start, end);
    for (int b = 0; b < kShareBytes; ++b) marks[b] += (bits >> b) & 1u;
  }
  std::fclose(list);
  for (int b = 0; b < kShareBytes; ++b) {
    const int others = marks[b] - static_cast<int>((own >> b) & 1u);
    if ((test & (1u << b)) != 0 && others > 0) return true;
  }
  return false;
}

enum class Step { kDone, kConflict, kUnsupported };

// The runs of adjacent bytes set in mask, one call each: fn(first, last).
template <typename F>
Step ForEachRun(unsigned mask, F&& fn) {
  for (int first = 0; first < kShareBytes;) {
    if ((mask & (1u << first)) == 0) {
      ++first;
      continue;
    }
    int last = first;
    while (last + 1 < kShareBytes && (mask & (1u << (last + 1))) != 0) ++last;
    if (const Step step = fn(first, last); step != Step::kDone) return step;
    first = last + 1;
  }
  return Step::kDone;
}

struct flock Range(short type, int first, int last) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = kShareBase + first;
  lock.l_len = last - first + 1;
  lock.l_pid = 0;
  return lock;
}

// Takes the marks of mask; *placed tells which were. A run refused
// (EAGAIN) lies under another program's exclusive lock, which no mark of
// the convention ever is: it goes without its mark.
Step Mark(int fd, unsigned mask, unsigned* placed) {
  *placed = 0;
  return ForEachRun(mask, [&](int first, int last) {
    struct flock lock = Range(F_RDLCK, first, last);
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) {
      *placed |= ((1u << (last + 1)) - 1) & ~((1u << first) - 1);
      return Step::kDone;
    }
    return Unsupported(errno) ? Step::kUnsupported : Step::kDone;
  });
}

// Tests the bytes of mask for other opens' marks.
Step Test(int fd, unsigned mask, unsigned placed) {
  bool covered = false;
  const Step step = ForEachRun(mask, [&](int first, int last) {
    struct flock lock = Range(F_WRLCK, first, last);
    if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return Unsupported(errno) ? Step::kUnsupported : Step::kConflict;
    if (lock.l_type == F_UNLCK) return Step::kDone;
    if (IsMark(lock.l_start, lock.l_len)) return Step::kConflict;
    covered = true;  // another program's lock over the bytes: look beneath it
    return Step::kDone;
  });
  if (step != Step::kDone || !covered) return step;
  return MarkBeneath(fd, mask, placed) ? Step::kConflict : Step::kDone;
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
  unsigned placed = 0;
  if (can_lock && Mark(fd, own, &placed) == Step::kUnsupported) return kOk;
  return Test(fd, opposing, placed) == Step::kConflict ? kSharingViolation : kOk;
}

}  // namespace qdl::posix
