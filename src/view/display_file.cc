#include "view/display_file.h"

#include <cstdint>

#include "platform/console.h"
#include "platform/cp437.h"

namespace qdl {

namespace {

constexpr char kColourCode = 0x0B;
constexpr char kEndOfText = 0x1A;
constexpr const char* kReset = "\x1b[0m";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The attribute of a colour code at bytes[i], or -1 when none stands there.
int CodeAt(std::string_view bytes, std::size_t i) {
  if (i + 3 >= bytes.size() || bytes[i] != kColourCode || bytes[i + 1] != 'b') return -1;
  const int high = HexDigit(bytes[i + 2]);
  const int low = HexDigit(bytes[i + 3]);
  if (high < 0 || low < 0) return -1;
  return high * 16 + low;
}

}  // namespace

std::string RenderDisplayFile(std::string_view bytes, bool colour) {
  std::string out;
  out.reserve(bytes.size() * 2);
  int attribute = -1;  // none set yet
  bool resume = false;  // the attribute is to be set again before the next glyph
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == kEndOfText) break;
    const int code = CodeAt(bytes, i);
    if (code >= 0) {
      attribute = code;
      resume = colour;
      i += 3;
      continue;
    }
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    if (c == '\n') {
      // Colours end with the line, so that a scrolling terminal does not
      // paint the next line's background; they resume on the next one.
      if (colour && attribute >= 0 && !resume) out += kReset;
      out += '\n';
      resume = colour && attribute >= 0;
      continue;
    }
    if (resume) {
      out += AttributeSgr(static_cast<std::uint8_t>(attribute));
      resume = false;
    }
    AppendCp437AsUtf8(out, static_cast<std::uint8_t>(c));
  }
  if (colour && attribute >= 0 && !resume) out += kReset;
  return out;
}

}  // namespace qdl
