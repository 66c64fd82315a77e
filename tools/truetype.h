// A TrueType font of square pixels made from the viewer's 8 by 16 glyph
// table, for the pages: each code-page-437 byte's glyph, 9 pixels wide as
// the VGA draws its text (the ninth column repeats the eighth for the
// line-drawing glyphs 0xC0 to 0xDF and is blank for the others), mapped
// from the byte's Unicode character in the program's code-page-437 table.
//
// At a font size of 16 pixels every pixel of a glyph is one pixel of the
// screen: 64 font units a pixel, 1024 to the em, 12 pixels above the
// baseline and 4 below, an advance of 9 pixels. The outlines are
// rectangles on the pixel grid, one per run of set pixels (runs that
// repeat from row to row merged), and carry no hinting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qdl::tools {

inline constexpr int kFontRows = 16;

// glyphs[b][y]: row y (from the top) of byte b's glyph, the most
// significant bit the leftmost pixel. family names the font.
std::string PixelTrueType(const std::uint8_t (&glyphs)[256][kFontRows], std::string_view family);

// The ninth column of a glyph row as the VGA draws it: bit 0 of the
// 9-bit row returned, the eight columns above it.
std::uint16_t NineColumnRow(std::uint8_t byte, std::uint8_t row);

}  // namespace qdl::tools
