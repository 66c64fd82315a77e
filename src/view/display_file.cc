#include "view/display_file.h"

#include <cstdint>

#include "host/text_file.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "view/colour_code.h"

namespace qdl {

namespace {

constexpr const char* kReset = "\x1b[0m";

}  // namespace

std::string RenderDisplayFile(std::string_view bytes, bool colour) {
  std::string out;
  out.reserve(bytes.size() * 2);
  int attribute = -1;  // none set yet
  bool resume = false;  // the attribute is to be set again before the next glyph
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == kEndOfText) break;
    const int code = ColourCodeAt(bytes, i);
    if (code >= 0) {
      attribute = code;
      resume = colour;
      i += kColourCodeBytes - 1;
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
