/*
 * Keeps the screen's cells, window and cursor, and reports changes to the sink as they happen. A
 * written line passes through WriteCells, which puts it cell by cell, wrapping and scrolling
 * inside the window, between the sink's LineBegins and LineEnded. Cell positions are 1-based and
 * relative to the screen, not the window.
 */
#include "console/console.h"

#include <algorithm>

#include "platform/errors.h"

namespace qdl {

namespace {

constexpr ConsoleCell kBlank{};

}  // namespace

Console::Console(ConsoleSink& sink) : sink_(sink) {
  Resize(ScreenSide(sink.Columns(), 80), ScreenSide(sink.Rows(), 25));
}

void Console::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  cells_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), kBlank);
  window_ = ConsoleWindow{1, 1, columns, rows};
  cursor_x_ = 1;
  cursor_y_ = 1;
  wrap_pending_ = false;
}

int Console::CurrentTextMode() const {
  return columns_ == 80 && rows_ == 25 ? kModeColour80 : kModeOtherShape;
}

int Console::SetTextMode(int code) {
  // Every 80 by 25 mode is shown in colour; other shapes are not offered.
  if (code != 2 && code != 3 && code != 7) return kOk;
  // Set before the clear, which fills the window with the current attribute.
  attribute_ = 7;
  Resize(80, 25);
  return ClearScreen();
}

int Console::ClearScreen() {
  const bool whole = window_.X1 == 1 && window_.Y1 == 1 && window_.X2 == columns_ &&
                     window_.Y2 == rows_;
  // The sink hears of the clear while the old cells still stand; if it fails, cells and cursor
  // stay unchanged.
  if (const int code = sink_.Clearing(*this, whole); code != kOk) return code;
  for (int row = window_.Y1; row <= window_.Y2; ++row) ClearRow(row);
  cursor_x_ = window_.X1;
  cursor_y_ = window_.Y1;
  wrap_pending_ = false;
  return sink_.Cleared(*this, whole);
}

void Console::SetWindow(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > columns_ || y2 > rows_) return;
  window_ = ConsoleWindow{x1, y1, x2, y2};
  cursor_x_ = x1;
  cursor_y_ = y1;
  wrap_pending_ = false;
}

int Console::WriteLine(std::string_view text) {
  line_.clear();
  for (const char c : text) line_.push_back(ConsoleCell{static_cast<std::uint8_t>(c), attribute_});
  return WriteCells(line_.data(), line_.size());
}

int Console::WriteCells(const ConsoleCell* cells, std::size_t count) {
  if (const int code = sink_.LineBegins(*this); code != kOk) return code;
  // PutChar and LineEnd return no code, so a failure while the cells go out can reach the caller
  // only through LineEnded.
  for (std::size_t i = 0; i < count; ++i) PutChar(cells[i]);
  LineEnd();
  return sink_.LineEnded(*this);
}

void Console::SetTextColour(int colour) {
  // For example, attribute 0x9E with colour 7 gives 0x17: the blink bit goes, background 1 stays.
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x70) | (colour & 0x0F));
}

ConsoleCell Console::Cell(int column, int row) const {
  if (column < 1 || column > columns_ || row < 1 || row > rows_) return kBlank;
  return cells_[Index(column, row)];
}

// The row must lie on the screen, as it is not checked here. Spaces in another attribute don't
// count as blank.
bool Console::RowBlank(int row) const {
  const ConsoleCell* first = CellsAt(1, row);
  return std::all_of(first, first + columns_, [](const ConsoleCell& cell) { return cell == kBlank; });
}

std::string Console::RowText(int row) const {
  std::string text;
  if (row < 1 || row > rows_) return text;
  text.reserve(static_cast<std::size_t>(columns_));
  for (int column = 1; column <= columns_; ++column) {
    text += static_cast<char>(cells_[Index(column, row)].Char);
  }
  return text;
}

// One character at the cursor. A character after one that filled the
// window's row starts the next row first, so a line exactly as wide as the
// window takes one row.
void Console::PutChar(ConsoleCell cell) {
  // In an 80-column window the 80th character only sets the flag. LineEnd then drops it and moves
  // down once, while an 81st character would move to the next row first.
  if (wrap_pending_) {
    wrap_pending_ = false;
    cursor_x_ = window_.X1;
    NextRow();
  }
  At(cursor_x_, cursor_y_) = cell;
  sink_.CellPut(*this, cursor_x_, cursor_y_);
  if (cursor_x_ == window_.X2) {
    wrap_pending_ = true;
  } else {
    ++cursor_x_;
  }
}

void Console::LineEnd() {
  wrap_pending_ = false;
  cursor_x_ = window_.X1;
  NextRow();
}

void Console::NextRow() {
  // Told before the cursor or the cells move, so the sink can still read the finished row where it
  // was written.
  sink_.RowEnds(*this);
  if (cursor_y_ < window_.Y2) {
    ++cursor_y_;
  } else {
    ScrollWindow();
  }
}

void Console::ScrollWindow() {
  const int width = window_.X2 - window_.X1 + 1;
  if (width == columns_) {
    // Whole rows lie one after another: one move for all of them.
    const int rows = window_.Y2 - window_.Y1;
    // A window of one row has nothing to move, and the row below it may lie off the screen. The
    // ranges overlap, but the target comes first, so a forward copy reads each cell before
    // overwriting it.
    if (rows > 0) std::copy_n(&At(1, window_.Y1 + 1), width * rows, &At(1, window_.Y1));
  } else {
    // A narrower window moves row by row, from the top down, so the cells beside it stay
    // untouched.
    for (int row = window_.Y1; row < window_.Y2; ++row) {
      std::copy_n(&At(window_.X1, row + 1), width, &At(window_.X1, row));
    }
  }
  ClearRow(window_.Y2);
  sink_.Scrolled(*this);
}

void Console::ClearRow(int row) {
  // Fills in the current attribute, so a row freed by scrolling takes the colours in force at that
  // moment.
  std::fill_n(&At(window_.X1, row), window_.X2 - window_.X1 + 1, ConsoleCell{' ', attribute_});
}

}  // namespace qdl
