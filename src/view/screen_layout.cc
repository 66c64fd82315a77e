#include "view/screen_layout.h"

#include "host/text_file.h"
#include "view/colour_code.h"

namespace qdl {

std::vector<ScreenRow> LayOutDisplayFile(std::string_view bytes) {
  std::vector<ScreenRow> rows;
  std::uint8_t attribute = kScreenAttribute;
  int column = 0;         // of the next glyph in the last row
  bool open = false;      // a row has been started for the current line
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == kEndOfText) break;
    const int code = ColourCodeAt(bytes, i);
    if (code >= 0) {
      attribute = static_cast<std::uint8_t>(code);
      i += kColourCodeBytes - 1;
      continue;
    }
    if (c == kCarriageReturn && i + 1 < bytes.size() && bytes[i + 1] == kLineFeed) continue;
    if (c == kLineFeed) {
      if (!open) rows.emplace_back();
      open = false;
      column = 0;
      continue;
    }
    if (!open || column == kScreenColumns) {
      rows.emplace_back();
      open = true;
      column = 0;
    }
    rows.back()[static_cast<std::size_t>(column++)] = {static_cast<std::uint8_t>(c), attribute};
  }
  return rows;
}

}  // namespace qdl
