#include "view/screen_layout.h"

#include "view/display_scan.h"

namespace qdl {

namespace {

class Layout {
 public:
  explicit Layout(std::vector<ScreenRow>* rows) : rows_(rows) {}

  void Colour(std::uint8_t attribute) { attribute_ = attribute; }
  void LineEnd() {
    if (!open_) rows_->emplace_back();
    open_ = false;
    column_ = 0;
  }
  void Glyph(std::uint8_t byte) {
    if (!open_ || column_ == kScreenColumns) {
      rows_->emplace_back();
      open_ = true;
      column_ = 0;
    }
    rows_->back()[static_cast<std::size_t>(column_++)] = {byte, attribute_};
  }

 private:
  std::vector<ScreenRow>* rows_;
  std::uint8_t attribute_ = kScreenAttribute;
  int column_ = 0;     // of the next glyph in the last row
  bool open_ = false;  // a row has been started for the current line
};

}  // namespace

std::vector<ScreenRow> LayOutDisplayFile(std::string_view bytes) {
  std::vector<ScreenRow> rows;
  Layout layout(&rows);
  ScanDisplayFile(bytes, layout);
  return rows;
}

}  // namespace qdl
