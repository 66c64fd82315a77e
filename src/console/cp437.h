// Code page 437 as the console shows it: every byte a glyph, the control
// bytes 0x01 to 0x1F and 0x7F included (the IBM PC's display glyphs), so a
// byte from the board's files can never act on a terminal.
#pragma once

#include <cstddef>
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

// The length of the well-formed UTF-8 character that starts at text[i]
// (RFC 3629: no overlong form, no surrogate, nothing past U+10FFFF); 0
// where none does.
std::size_t Utf8CharacterLength(std::string_view text, std::size_t i);

// A name of this system (a file's path) as UTF-8: its UTF-8 characters as
// they are, and every byte that is no part of one (a board's name from
// 0x80 on, written by a DOS program) as code page 437 shows it.
std::string SystemTextToUtf8(std::string_view text);

// A byte of code-page-437 text written as the bytes themselves (a Windows
// program's redirected output): a control byte's glyph is the byte itself,
// which a console or a printer obeys, so each of 0x01 to 0x1F and 0x7F is
// written as the printable stand-in 0xA8 (an inverted question mark) and
// NUL as a blank, as its glyph shows; every other byte as it is.
inline constexpr std::uint8_t kControlStandIn = 0xA8;
inline std::uint8_t Cp437Printable(std::uint8_t byte) {
  if (byte == 0x00) return ' ';
  return byte < 0x20 || byte == 0x7F ? kControlStandIn : byte;
}

}  // namespace qdl
