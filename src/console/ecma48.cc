/*
 * Builds the control sequences as text and writes none of them out: each Append function adds to
 * the caller's string, so several can go out in one write.
 */
#include "console/ecma48.h"

#include "platform/decimal.h"

namespace qdl {

namespace {

// The CGA colour order (black, blue, green, cyan, red, magenta, brown, light
// grey) as ANSI colour numbers.
constexpr int kAnsiOfCga[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

void AppendRestoreSequence(std::string& out, int row) {
  out += kRestoreHead;
  AppendDecimal(out, row > 0 ? row : 0);
  out += kRestoreTail;
}

void AppendCursorPosition(std::string& out, int column, int row) {
  // The sequence takes the row first, the reverse of the parameters.
  out += "\x1b[";
  AppendDecimal(out, row);
  out += ';';
  AppendDecimal(out, column);
  out += 'H';
}

void AppendScrollRegion(std::string& out, int top, int bottom) {
  out += "\x1b[";
  AppendDecimal(out, top);
  out += ';';
  AppendDecimal(out, bottom);
  out += 'r';
}

void AppendSgr(std::string& out, std::uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  // The leading 0 resets what an earlier sequence set, so each one stands alone.
  out += "\x1b[0;";
  // For 0x1E: foreground 14 gives 90 + 3, background 1 gives 40 + 4, so "93;44".
  AppendDecimal(out, ((foreground & 8) != 0 ? 90 : 30) + kAnsiOfCga[foreground & 7]);
  out += ';';
  AppendDecimal(out, 40 + kAnsiOfCga[background]);
  out += 'm';
}

std::string AttributeSgr(std::uint8_t attribute) {
  std::string out;
  AppendSgr(out, attribute);
  return out;
}

}  // namespace qdl
