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
    console.WriteCells(row.data(), row.size());
  }
}

}  // namespace qdl
