/*
 * Holds the pointer to the platform in use, decodes the open-mode byte and converts line ends. A
 * platform must be installed before Os() is called, because it dereferences that pointer.
 */
#include "platform/platform.h"

#include "platform/system.h"

namespace qdl {

namespace {
Platform* g_platform = nullptr;
}  // namespace

Platform& Os() { return *g_platform; }

// Takes no ownership; installing the returned pointer again restores the earlier platform.
Platform* SetPlatform(Platform* platform) {
  Platform* previous = g_platform;
  g_platform = platform;
  return previous;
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
    // A line feed after a carriage return is copied as it is: in "a\nb\r\n" only the first becomes
    // kSystemLineEnd.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
      out += kSystemLineEnd;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace qdl
