#include "view/console_view.h"

#include <vector>

#include "platform/errors.h"
#include "view/screen_layout.h"

namespace qdl {

int ShowOnConsole(Console& console, std::string_view bytes, bool colour) {
  std::vector<ScreenRow> rows = LayOutDisplayFile(bytes);
  for (ScreenRow& row : rows) {
    if (!colour) {
      for (ConsoleCell& cell : row) cell.Attribute = kScreenAttribute;
    }
    // The blanks after the last glyph are no part of the line: a console
    // narrower than the screen would wrap them onto a line of their own.
    std::size_t count = row.size();
    while (count > 0 && row[count - 1] == ConsoleCell{}) --count;
    if (const int code = console.WriteCells(row.data(), count); code != kOk) return code;
  }
  return kOk;
}

}  // namespace qdl
