// The process: arguments, environment, directories, free space, the
// clock, pauses and the interrupt keys.
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>

#include "platform/common/environment.h"
#include "platform/common/full_path.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/restore_signal.h"
#include "platform/posix/sleep.h"
#include "platform/posix/system_calls.h"

// Answers queries about the running process from the argument vector saved by the constructor, the
// environment and fresh system calls. Failures come back as plain values, such as an empty string,
// false or -1, and errno is not passed on. Now and Instant both look first at the fixed time the
// constructor may have parsed, so a run given one sees the same local time from either; otherwise
// they read the system clock.
extern char** environ;

namespace qdl::posix {

// The program's own name is not counted: with argc 3 this gives 2, and Argument accepts indexes 1
// and 2.
int PosixPlatform::ArgumentCount() { return argc_ > 1 ? argc_ - 1 : 0; }

std::string PosixPlatform::Argument(int index) {
  if (index < 1 || index >= argc_ || argv_[index] == nullptr) return {};
  return argv_[index];
}

std::string PosixPlatform::Environment(std::string_view name) {
  return std::string(LookupEnvironment(environ, name));
}

std::string PosixPlatform::CurrentDirectory() {
  char buffer[PATH_MAX];
  if (Sys().getcwd(buffer, sizeof buffer) == nullptr) return {};
  return buffer;
}

// On failure *full is left as it was.
bool PosixPlatform::FullPath(std::string_view path, std::string* full) {
  char buffer[PATH_MAX];
  if (Sys().getcwd(buffer, sizeof buffer) == nullptr) return false;
  *full = ExpandFullPath(path, buffer);
  return true;
}

std::int64_t PosixPlatform::FreeSpace() {
  struct statvfs fs {};
  if (Sys().statvfs(".", &fs) != 0) return -1;
  constexpr std::uint64_t kCap = 2147483647;
  const std::uint64_t blocks = fs.f_bavail;
  const std::uint64_t size = fs.f_frsize;
  // Dividing first keeps the product from overflowing. With 4096-byte units the limit is 524287
  // blocks: that many give 2147479552, and one more gives the cap.
  if (size != 0 && blocks > kCap / size) return static_cast<std::int64_t>(kCap);
  return static_cast<std::int64_t>(blocks * size);
}

std::string PosixPlatform::ExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t n = Sys().readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink adds no terminator and cuts a long target without an error, so a completely filled
  // buffer counts as possibly cut and argv[0] is used instead.
  if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer) {
    return std::string(buffer, static_cast<std::size_t>(n));
  }
  return argc_ > 0 && argv_[0] != nullptr ? std::string(argv_[0]) : std::string();
}

// time_t is 64 bits on every machine (the build asks for _TIME_BITS=64 on
// a 32-bit one), so that the clock goes on past 2038.
static_assert(sizeof(time_t) == 8, "the clock past 2038 needs a 64-bit time_t");

LocalTime LocalTimeAt(std::int64_t seconds) {
  const time_t at = seconds;
  struct tm local {};
  if (localtime_r(&at, &local) == nullptr) return LocalTime{};
  // struct tm counts years from 1900 and months from 0.
  return ClockReading(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec);
}

LocalTime PosixPlatform::Now() {
  if (fixed_time_) return fixed_now_;
  return LocalTimeAt(time(nullptr));
}

ClockInstant PosixPlatform::Instant() {
  ClockInstant at;
  struct tm local {};
  if (fixed_time_) {
    // The fixed local time where this zone has it (the earlier of the two
    // at a change of the clocks).
    local.tm_year = fixed_now_.Year - 1900;
    local.tm_mon = fixed_now_.Month - 1;
    local.tm_mday = fixed_now_.Day;
    local.tm_hour = fixed_now_.Hour;
    local.tm_min = fixed_now_.Minute;
    local.tm_sec = fixed_now_.Second;
    // A negative value makes mktime work out whether summer time applies; it also fills in
    // tm_gmtoff, read below.
    local.tm_isdst = -1;
    const time_t seconds = mktime(&local);
    at.Local = fixed_now_;
    at.UnixSeconds = seconds == static_cast<time_t>(-1) ? CivilSeconds(fixed_now_) : seconds;
    at.OffsetMinutes = seconds == static_cast<time_t>(-1) ? 0 : static_cast<int>(local.tm_gmtoff / 60);
    return at;
  }
  // One reading supplies the seconds, the nanoseconds and the local time, so they cannot straddle
  // a tick.
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  at.UnixSeconds = now.tv_sec;
  at.Nanoseconds = static_cast<int>(now.tv_nsec);
  const time_t seconds = now.tv_sec;
  if (localtime_r(&seconds, &local) == nullptr) {
    at.Local = LocalTimeAt(now.tv_sec);
    return at;
  }
  at.Local = ClockReading(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec);
  // tm_gmtoff is in seconds east of UTC: 19800 becomes 330, and zones to the west come out
  // negative.
  at.OffsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
  return at;
}

void PosixPlatform::Pause(int milliseconds) { SleepMilliseconds(milliseconds); }

void PosixPlatform::IgnoreInterruptKeys() { IgnoreInterruptSignals(); }

}  // namespace qdl::posix
