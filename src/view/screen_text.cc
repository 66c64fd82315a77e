#include "view/screen_text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/cp437.h"

namespace qdl {

namespace {

// The shades, the box drawing and the blocks (0xB0 to 0xDF) and the
// square bullet (0xFE): drawing, not text.
bool IsDrawing(std::uint8_t c) { return (c >= 0xB0 && c <= 0xDF) || c == 0xFE; }

bool EndsSentence(std::string_view text) {
  return !text.empty() && (text.back() == '.' || text.back() == ':' || text.back() == '!' || text.back() == '?');
}

}  // namespace

std::string ScreenText(const std::vector<ScreenRow>& rows) {
  std::string out;
  for (const ScreenRow& row : rows) {
    // The row's fields: text whose words are one blank apart.
    std::string line;
    std::size_t blanks = 0;
    for (const ConsoleCell& cell : row) {
      const std::uint8_t c = IsDrawing(cell.Char) || cell.Char < 0x20 ? ' ' : cell.Char;
      if (c == ' ') {
        ++blanks;
        continue;
      }
      if (!line.empty() && blanks > 0) line += blanks > 1 ? ", " : " ";
      blanks = 0;
      AppendCp437AsUtf8(line, c);
    }
    if (line.empty()) continue;
    if (!out.empty()) out += EndsSentence(out) ? " " : ". ";
    out += line;
  }
  return out;
}

}  // namespace qdl
