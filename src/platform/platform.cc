/*
 * Holds the one platform pointer and the small conversions that need no platform: calendar time to
 * seconds, an open-mode byte to its access and sharing, newlines to the system's line end. Os()
 * dereferences the pointer unchecked, so SetPlatform must have installed a platform before the
 * first call.
 */
#include "platform/platform.h"

#include "platform/system.h"

namespace qdl {

namespace {
Platform* g_platform = nullptr;
}  // namespace

Platform& Os() { return *g_platform; }

Platform* SetPlatform(Platform* platform) {
  Platform* previous = g_platform;
  g_platform = platform;
  return previous;
}

std::int64_t CivilSeconds(const LocalTime& t) {
  // Days from the civil date (H. Hinnant's algorithm).
  const std::int64_t y = t.Year - (t.Month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Months count from March, which puts the leap day last in its year; 1 January 1970 gives 306
  // here, and the next two lines bring it to day 0.
  const std::int64_t doy = (153 * (t.Month + (t.Month > 2 ? -3 : 9)) + 2) / 5 + t.Day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t days = era * 146097 + doe - 719468;
  return ((days * 24 + t.Hour) * 60 + t.Minute) * 60 + t.Second;
}

Access AccessOf(OpenMode mode) {
  switch (mode & 0x03) {
    case 0:
      return Access::kRead;
    case 1:
      return Access::kWrite;
    default:
      return Access::kReadWrite;
  }
}

// Share bits 4 to 6: 0x00 and 0x10 deny both, 0x20 denies writing, 0x30
// denies reading, 0x40 denies nothing.
bool DeniesRead(OpenMode mode) {
  const int share = mode & 0x70;
  return share == 0x00 || share == 0x10 || share == 0x30;
}

bool DeniesWrite(OpenMode mode) {
  const int share = mode & 0x70;
  return share == 0x00 || share == 0x10 || share == 0x20;
}

std::string SystemLines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A newline that already follows a carriage return is copied unchanged, which keeps an
    // existing pair whole.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
      out += kSystemLineEnd;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace qdl
