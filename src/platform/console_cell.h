// A cell of the board's text screen, a code-page-437 byte with its
// attribute byte (low four bits the foreground, bits 4 to 6 the
// background, bit 7 blink; 7 is light grey on black), and a rectangle of
// cells: what the console model keeps, what a console that takes cells
// draws, and what a display file is laid out in.
#pragma once

#include <cstdint>

namespace qdl {

struct ConsoleCell {
  std::uint8_t Char = ' ';
  std::uint8_t Attribute = 7;
  bool operator==(const ConsoleCell&) const = default;
};

struct ConsoleWindow {
  int X1 = 1, Y1 = 1, X2 = 80, Y2 = 25;  // 1-based, inclusive
};

}  // namespace qdl
