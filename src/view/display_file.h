// Showing a banner or any display file of the board on a UTF-8 terminal.
//
// Colour codes (0x0B, "b" and two hexadecimal digits: an attribute byte)
// become ANSI colours, or are stripped for plain output; every other byte
// is shown through code page 437, control bytes as their glyphs. A line
// ends at LF (a CR before it is dropped); 0x1A ends the readable text.
// Any input is shown: a truncated or malformed code is shown as its bytes.
#pragma once

#include <string>
#include <string_view>

namespace qdl {

std::string RenderDisplayFile(std::string_view bytes, bool colour);

}  // namespace qdl
