// A pause of the process, whole whatever signals arrive meanwhile.
#pragma once

#include <time.h>

#include <cerrno>

namespace qdl::posix {

inline void SleepMilliseconds(int milliseconds) {
  if (milliseconds <= 0) return;
  timespec remaining{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

}  // namespace qdl::posix
