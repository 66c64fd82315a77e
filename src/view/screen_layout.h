// A display file laid out on the board's 80-column screen: the cells that
// a caller's terminal shows, each a code-page-437 byte and an attribute.
//
// The screen starts light grey on black (attribute 7); a colour code sets
// the attribute of what follows; a line ends at LF (a CR before it is
// dropped) and 0x1A ends the readable text; a line longer than 80 columns
// goes on in the next row, and a line end right after the 80th column
// starts no empty row. Every other byte is a glyph, control bytes too.
// Cells that no glyph reaches are blanks, light grey on black. A cell is
// the console's (platform/console_cell.h).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/console_cell.h"

namespace qdl {

inline constexpr int kScreenColumns = 80;
inline constexpr std::uint8_t kScreenAttribute = 7;

using ScreenRow = std::array<ConsoleCell, kScreenColumns>;

// One row per line of the file; a file that ends with a line end has no
// empty row after it.
std::vector<ScreenRow> LayOutDisplayFile(std::string_view bytes);

}  // namespace qdl
