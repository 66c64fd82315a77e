#include "view/console_view.h"

#include <vector>

#include "view/screen_layout.h"

namespace qdl {

void ShowOnConsole(Console& console, std::string_view bytes, bool colour) {
  std::vector<ScreenRow> rows = LayOutDisplayFile(bytes);
  for (ScreenRow& row : rows) {
    if (!colour) {
      for (ConsoleCell& cell : row) cell.Attribute = kScreenAttribute;
    }
    // The blanks after the last glyph are no part of the line: a console
    // narrower than the screen would wrap them onto a line of their own.
    std::size_t count = row.size();
    while (count > 0 && row[count - 1] == ConsoleCell{}) --count;
    console.WriteCells(row.data(), count);
  }
}

}  // namespace qdl
