// The monotonic clock of the backend's caches, and how long a look at a
// directory answers for it: a directory listing, or what the file system
// says of its attributes, is asked again only when the last look is older
// than kFreshMs, so that a run asking for many names or banners of one
// directory does not ask the system each time, and a change another
// program makes is noticed at most that late.
#pragma once

#include <time.h>

#include <cstdint>

namespace qdl::posix {

inline constexpr std::int64_t kFreshMs = 250;

// Milliseconds, without a system call (vDSO).
inline std::int64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace qdl::posix
