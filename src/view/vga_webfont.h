// The VGA font of the pictures as a web font for the pages: TrueType, in
// base64 as a data: URL carries it, converted at build time from the same
// glyphs (tools/font_convert.cc, tools/truetype.h). Each glyph is 9 by 16
// pixels at a font size of 16 pixels, the ninth column as the VGA draws
// it; the characters are those of the program's code-page-437 table, so
// that a page's text can be selected and searched as text.
//
// Empty in builds without the console fonts (cmake/no_webfont.cmake): the
// pages then draw the glyphs in the browser's monospace font, one box per
// cell.
#pragma once

namespace qdl {

extern const char kVgaWebFont[];

// The family the pages name it by.
inline constexpr const char* kVgaWebFontFamily = "QDL VGA";

}  // namespace qdl
