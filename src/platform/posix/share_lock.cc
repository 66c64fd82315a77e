#include "platform/posix/share_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/errors.h"
#include "platform/posix/system_calls.h"

namespace qdl::posix {

namespace {

// The marks lie at the same offsets on every machine, 32-bit ones too:
// the build asks for a 64-bit off_t everywhere (_FILE_OFFSET_BITS=64).
static_assert(sizeof(off_t) == 8, "the share marks at 2^62 need a 64-bit off_t");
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

// The marks on each reserved byte of one file, as the kernel's list of
// every lock of the system gives them.
using MarkCounts = std::array<int, kShareBytes>;

// The kernel hands the list out a page at a time, each page as the list
// stood at that moment: a read that returns less than a page minus the
// longest line has the list's end, and no further read is made (one would
// start where the last ended in a list that may have moved meanwhile, and
// give locks twice). A longer list takes several reads, and so may give
// a lock twice or miss one while others take and drop locks: the one at
// a read's end. Reads of less than a page end where they were asked to
// (the rest is kept for the next), so that reads of another size end at
// other locks. *whole: the list came in one read, as it stood at one
// moment.
constexpr std::size_t kListPage = 4096;
constexpr std::size_t kLongestLine = 256;

bool ReadLockList(std::size_t chunk, std::string* text, bool* whole) {
  text->clear();
  *whole = true;
  const int fd = Sys().open("/proc/locks", O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  char buffer[16384];
  chunk = std::min(chunk, sizeof buffer);
  const std::size_t short_read = chunk >= kListPage ? kListPage - kLongestLine : chunk;
  for (int reads = 0;;) {
    const ssize_t got = Sys().read(fd, buffer, chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    *whole = ++reads == 1;
    text->append(buffer, static_cast<std::size_t>(got));
    if (static_cast<std::size_t>(got) < short_read) break;
  }
  Sys().close(fd);
  return true;
}

MarkCounts CountMarks(const std::string& list, const char* device) {
  MarkCounts marks{};
  for (std::size_t at = 0; at < list.size();) {
    std::size_t end = list.find('\n', at);
    if (end == std::string::npos) end = list.size();
    const std::string line = list.substr(at, end - at);
    at = end + 1;
    // "1: OFDLCK ADVISORY  READ -1 fe:00:7840999 4611686018427387904 4611686018427387904";
    // a waiter's line has "->" after the number.
    char kind[16], mode[16], access[16], owner[24], where[64], first[24], last[24];
    if (std::sscanf(line.c_str(), "%*s %15s %15s %15s %23s %63s %23s %23s", kind, mode, access, owner,
                    where, first, last) != 7 ||
        std::strcmp(access, "READ") != 0 || std::strcmp(where, device) != 0) {
      continue;
    }
    const off_t start = std::strtoll(first, nullptr, 10);
    if (std::strcmp(last, "EOF") == 0) continue;  // to the end: no mark
    const off_t stop = std::strtoll(last, nullptr, 10);
    if (!IsMark(start, stop - start + 1)) continue;
    const unsigned bits = Covered(start, stop);
    for (int b = 0; b < kShareBytes; ++b) marks[b] += static_cast<int>((bits >> b) & 1u);
  }
  return marks;
}

// Another program's lock over the reserved bytes hides whatever marks lie
// beneath it from F_OFD_GETLK, which tells of one conflicting lock only:
// the kernel's list of locks tells them all. True when a mark of another
// open lies on a byte of test; own holds the bytes this open marked (one
// entry of the list each). The list unreadable, nothing is seen. A list
// too long for one read is read again, each time in reads of another
// size, until two readings are the same text (the list did not move while
// they were made); where others keep moving it, each byte counts the
// marks that the middle one of the readings gives, as a reading misses
// or repeats only a lock at the end of one of its reads.
bool MarkBeneath(int fd, unsigned test, unsigned own) {
  constexpr int kReadings = 9;
  constexpr std::size_t kChunkStep = 389;  // reads of 4096, 3707, ... 984 bytes end at other locks
  struct stat st {};
  if (Sys().fstat(fd, &st) != 0) return false;
  char device[64];
  std::snprintf(device, sizeof device, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  std::array<MarkCounts, kReadings> readings{};
  std::string list, previous;
  MarkCounts marks{};
  bool settled = false;
  for (std::size_t reading = 0; reading < kReadings && !settled; ++reading) {
    bool whole = false;
    if (!ReadLockList(kListPage - reading * kChunkStep, &list, &whole)) return false;
    readings[reading] = marks = CountMarks(list, device);
    settled = whole || (reading > 0 && list == previous);
    previous.swap(list);
  }
  if (!settled) {
    for (std::size_t b = 0; b < kShareBytes; ++b) {
      std::array<int, kReadings> counts{};
      for (std::size_t r = 0; r < kReadings; ++r) counts[r] = readings[r][b];
      std::nth_element(counts.begin(), counts.begin() + kReadings / 2, counts.end());
      marks[b] = counts[kReadings / 2];
    }
  }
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
    if (Sys().lock(fd, F_OFD_SETLK, &lock) == 0) {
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
    if (Sys().lock(fd, F_OFD_GETLK, &lock) != 0) return Unsupported(errno) ? Step::kUnsupported : Step::kConflict;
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
