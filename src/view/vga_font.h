// The 8 by 16 VGA font of the pictures, one glyph per code-page-437 byte:
// 16 rows from the top, the most significant bit the leftmost pixel.
// The data is converted at build time from Debian's console fonts
// (tools/font_convert.cc); builds without them have no pictures.
#pragma once

#include <cstdint>

namespace qdl {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

extern const std::uint8_t kVgaFont[256][kGlyphHeight];

// Where the glyphs came from: the font files, first one first.
extern const char kVgaFontSource[];

}  // namespace qdl
