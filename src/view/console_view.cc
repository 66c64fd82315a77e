#include "view/console_view.h"

#include <array>

#include "view/screen_layout.h"

namespace qdl {

void ShowOnConsole(Console& console, std::string_view bytes, bool colour) {
  std::array<ConsoleCell, kScreenColumns> cells;
  for (const ScreenRow& row : LayOutDisplayFile(bytes)) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      cells[i] = ConsoleCell{row[i].Char, colour ? row[i].Attribute : kScreenAttribute};
    }
    console.WriteCells(cells.data(), cells.size());
  }
}

}  // namespace qdl
