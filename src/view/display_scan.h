// The one reading of a display file's bytes, shared by everything that
// shows one: a colour code (0x0B, "b" and two hexadecimal digits) sets the
// attribute of what follows, a line ends at LF (a CR right before it is
// dropped), 0x1A ends the readable text, and every other byte is a glyph,
// control bytes too. A truncated or malformed code is glyphs.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/text_file.h"
#include "view/colour_code.h"

namespace qdl {

// Calls sink.Colour(attribute), sink.Glyph(byte) and sink.LineEnd() for
// the file's pieces in order.
template <class Sink>
void ScanDisplayFile(std::string_view bytes, Sink& sink) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == kEndOfText) break;
    const int code = ColourCodeAt(bytes, i);
    if (code >= 0) {
      sink.Colour(static_cast<std::uint8_t>(code));
      i += kColourCodeBytes - 1;
      continue;
    }
    if (c == kCarriageReturn && i + 1 < bytes.size() && bytes[i + 1] == kLineFeed) continue;
    if (c == kLineFeed) {
      sink.LineEnd();
      continue;
    }
    sink.Glyph(static_cast<std::uint8_t>(c));
  }
}

}  // namespace qdl
