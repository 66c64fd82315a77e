// Code page 437 as the console shows it: every byte a glyph, the control
// bytes 0x01 to 0x1F and 0x7F included (the IBM PC's display glyphs), so a
// byte from the board's files can never act on a terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qdl {

char32_t Cp437ToUnicode(std::uint8_t byte);

// Appends the UTF-8 form of one code-page-437 byte.
void AppendCp437AsUtf8(std::string& out, std::uint8_t byte);
// A code point of the Basic Multilingual Plane as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// The UTF-8 form of a code-page-437 text.
std::string Cp437ToUtf8(std::string_view text);

}  // namespace qdl
