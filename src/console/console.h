// The text console: a screen of cells with attribute bytes, an output window
// in which lines scroll, and a cursor.
//
// This is the model, exact and inspectable: every operation below changes
// only it, and tells its sink (console_sink.h) what changed, which shows
// it on the output chosen for it (console_output.h): a terminal, a console
// that takes cells, or plain lines. Text is code page 437. An operation
// that writes returns 0 or the code of the sink's failed write, and the
// caller decides what the failure means (the run's console ends the run:
// console/run_console.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_sink.h"
#include "platform/console_cell.h"

namespace qdl {

// Text mode codes: 2, 3 and 7 are the 80-column, 25-row modes; any other
// code is another screen shape.
inline constexpr int kModeColour80 = 3;
inline constexpr int kModeOtherShape = 0x103;

class Console {
 public:
  // The model starts with the sink's screen, the whole screen as the
  // window, the cursor at the top left and attribute 7. The sink outlives
  // the console.
  explicit Console(ConsoleSink& sink);

  int CurrentTextMode() const;
  // Mode 3: 80 by 25, attribute 7, the whole screen the window, cleared.
  int SetTextMode(int code);
  // Blanks in TextAttribute over the window; cursor to its top left.
  int ClearScreen();
  // Refused (nothing changes) unless x1 <= x2, y1 <= y2 and the rectangle
  // lies on the screen; otherwise the cursor goes to its top left.
  void SetWindow(int x1, int y1, int x2, int y2);
  // The text at the cursor, continuing on the window's next row when it is
  // longer than the window; then the line end. At the window's bottom row
  // the window's contents move up and the freed row is cleared.
  int WriteLine(std::string_view text);
  // The same for cells that carry attributes of their own (a display
  // file's laid-out row).
  int WriteCells(const ConsoleCell* cells, std::size_t count);
  // Keeps the background (bits 4 to 6), clears blink, sets the foreground.
  void SetTextColour(int colour);
  std::uint8_t TextAttribute() const { return attribute_; }
  void SetTextAttribute(std::uint8_t attribute) { attribute_ = attribute; }

  // Leaves the output usable: a terminal's scroll region and colours reset,
  // the cursor at the start of the row below the last line written; a
  // Windows console given back its code page and colours. Nothing for
  // plain lines.
  void Restore() { sink_.Restore(*this); }

  // One status line for the person watching a long wait (the sink's own
  // way; never for a pipe or a file). The model is not changed:
  // ClearStatus puts back what the line covered.
  int ShowStatus(std::string_view text) { return sink_.ShowStatus(*this, text); }
  int ClearStatus() { return sink_.ClearStatus(*this); }

  // Inspection.
  bool ShowsScreen() const { return sink_.ShowsScreen(); }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  ConsoleCell Cell(int column, int row) const;  // 1-based; blank outside the screen
  // The cells of a row from column on, to the row's end (on the screen).
  const ConsoleCell* CellsAt(int column, int row) const { return &cells_[Index(column, row)]; }
  // Every cell of the row is a blank, light grey on black.
  bool RowBlank(int row) const;
  std::string RowText(int row) const;  // the row's characters, code page 437
  int CursorColumn() const { return cursor_x_; }
  int CursorRow() const { return cursor_y_; }
  ConsoleWindow Window() const { return window_; }

 private:
  void Resize(int columns, int rows);
  ConsoleCell& At(int column, int row) { return cells_[Index(column, row)]; }
  std::size_t Index(int column, int row) const {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
           static_cast<std::size_t>(column - 1);
  }
  void PutChar(ConsoleCell cell);
  void LineEnd();
  void NextRow();
  void ScrollWindow();
  void ClearRow(int row);

  ConsoleSink& sink_;
  int columns_ = 80;
  int rows_ = 25;
  std::vector<ConsoleCell> cells_;
  ConsoleWindow window_;
  int cursor_x_ = 1;
  int cursor_y_ = 1;
  bool wrap_pending_ = false;  // the last character filled the window's row
  std::uint8_t attribute_ = 7;
  std::vector<ConsoleCell> line_;  // the cells of the line being written
};

}  // namespace qdl
