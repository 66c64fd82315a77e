// The text console: a screen of cells with attribute bytes, an output window
// in which lines scroll, and a cursor.
//
// The screen model is exact and inspectable; what it shows reaches the
// console in one of three forms, chosen once at start-up from what the
// platform reports of the output:
//   - a terminal: ECMA-48 sequences (clear, cursor position, the window's
//     rows as the scroll region, SGR colours from the attribute byte),
//     drawn at the terminal's top left;
//   - a console that takes cells itself (ConsoleShape::Surface, the
//     Windows console API): the same screen drawn there as cells with
//     their attributes, rectangles filled and scrolled, the cursor set;
//   - a pipe or a file (the batch case): each line's text and LF, nothing
//     else; clearing, windows and colours write nothing.
// Text is code page 437 and reaches a terminal or a pipe as UTF-8; control
// bytes are shown as their glyphs and never written raw. A platform whose
// plain output is code page 437 (ConsoleShape::PlainCp437, Windows) takes
// each line's bytes as they are and CR LF instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_surface.h"
#include "platform/platform.h"

namespace qdl {

// Text mode codes: 2, 3 and 7 are the 80-column, 25-row modes; any other
// code is another screen shape.
inline constexpr int kModeColour80 = 3;
inline constexpr int kModeOtherShape = 0x103;

class Console {
 public:
  // The model starts with the output's shape, the whole screen as the
  // window, the cursor at the top left and attribute 7. A pipe or a file
  // is an 80 by 25 screen.
  explicit Console(const ConsoleShape& shape);

  int CurrentTextMode() const;
  // Mode 3: 80 by 25, attribute 7, the whole screen the window, cleared.
  void SetTextMode(int code);
  // Blanks in TextAttribute over the window; cursor to its top left.
  void ClearScreen();
  // Refused (nothing changes) unless x1 <= x2, y1 <= y2 and the rectangle
  // lies on the screen; otherwise the cursor goes to its top left.
  void SetWindow(int x1, int y1, int x2, int y2);
  // The text at the cursor, continuing on the window's next row when it is
  // longer than the window; then the line end. At the window's bottom row
  // the window's contents move up and the freed row is cleared.
  void WriteLine(std::string_view text);
  // The same for cells that carry attributes of their own (a display
  // file's laid-out row).
  void WriteCells(const ConsoleCell* cells, std::size_t count);
  // Keeps the background (bits 4 to 6), clears blink, sets the foreground.
  void SetTextColour(int colour);
  std::uint8_t TextAttribute() const { return attribute_; }
  void SetTextAttribute(std::uint8_t attribute) { attribute_ = attribute; }

  // Leaves a terminal usable: scroll region and colours reset, the cursor
  // at the start of the row below the last line written; a surface is
  // also given back its code page and colours. Nothing for a pipe or a
  // file.
  void Restore();

  // One status line for the person watching a long wait: over the
  // screen's bottom row, or as the terminal's current line when it gets
  // plain lines; nothing at all for a pipe or a file. The model is not
  // changed: ClearStatus puts back what the line covered.
  void ShowStatus(std::string_view text);
  void ClearStatus();

  // Inspection.
  bool Terminal() const { return terminal_; }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  ConsoleCell Cell(int column, int row) const;  // 1-based
  std::string RowText(int row) const;           // the row's characters, code page 437
  int CursorColumn() const { return cursor_x_; }
  int CursorRow() const { return cursor_y_; }
  ConsoleWindow Window() const { return window_; }

 private:
  void Resize(int columns, int rows);
  ConsoleCell& At(int column, int row) {
    return cells_[Index(column, row)];
  }
  const ConsoleCell& At(int column, int row) const { return cells_[Index(column, row)]; }
  std::size_t Index(int column, int row) const {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
           static_cast<std::size_t>(column - 1);
  }
  int VisibleColumns() const { return columns_ < terminal_columns_ ? columns_ : terminal_columns_; }
  int VisibleRows() const { return rows_ < terminal_rows_ ? rows_ : terminal_rows_; }
  bool RowBlank(int row) const;
  void PutChar(ConsoleCell cell);
  void LineEnd();
  void NextRow();
  void CloseSegment();
  void ScrollWindow();
  void ClearRow(int row);
  void DrawScroll();
  void BringInStep();
  void EmitSgr(std::uint8_t attribute);
  void EmitCursor(int column, int row);
  void EmitRow(int row, int from_column, int to_column);
  void CheckScreen();
  void Flush();
  // A surface's operation: what was drawn, and the first failure.
  void Draw(int code);
  // The part of an area that the terminal or surface shows; false when
  // none of it.
  bool Clip(ConsoleWindow* area) const;

  bool terminal_;
  ConsoleSurface* surface_;  // the screen is drawn on it; null: ECMA-48 or plain
  bool interactive_;      // someone watches: status lines are shown
  bool plain_cp437_;      // plain lines as code-page-437 bytes and CR LF
  int terminal_columns_;  // the terminal's size; the model is drawn at its top left
  int terminal_rows_;
  int status_columns_;    // what a status line may take
  bool status_shown_ = false;
  int columns_ = 80;
  int rows_ = 25;
  std::vector<ConsoleCell> cells_;
  ConsoleWindow window_;
  int cursor_x_ = 1;
  int cursor_y_ = 1;
  bool wrap_pending_ = false;   // the last character filled the window's row
  std::uint8_t attribute_ = 7;
  bool in_step_ = false;        // the terminal shows the model
  bool drawn_ = false;          // terminal output since the last Restore
  bool segment_open_ = false;   // the terminal's cursor follows the text being written,
                                // or a surface's cells wait to be drawn
  int emitted_attribute_ = -1;  // the SGR state the terminal is in; -1 unknown
  int scroll_top_ = 0;          // the terminal's scroll region; 0 none or unknown
  int scroll_bottom_ = 0;
  int restore_row_ = 0;         // 0 while nothing has been written
  std::string pending_;         // terminal or plain output not yet written
  std::vector<ConsoleCell> line_;  // the cells of the line being written
  int segment_column_ = 0;      // a surface's waiting cells: the row, from
  int segment_row_ = 0;         // one column to another
  int segment_end_ = 0;
  int surface_failure_ = 0;     // the first failed drawing since the last Flush
};

// The SGR sequence for an attribute byte: foreground from the low four
// bits (8 to 15 bright), background from bits 4 to 6, blink ignored.
std::string AttributeSgr(std::uint8_t attribute);

// The console of the run: made once by InitConsole from the platform's
// report, before the program's first step.
void InitConsole();
Console& TheConsole();

// The console operations as the program names them.
int CurrentTextMode();
void SetTextMode(int code);
void ClearScreen();
void SetWindow(int x1, int y1, int x2, int y2);
void WriteLine(std::string_view text);
void SetTextColour(int colour);
std::uint8_t TextAttribute();
void SetTextAttribute(std::uint8_t attribute);

// While a file is waited on: the status line of the console of the run.
void ShowStatus(std::string_view text);
void ClearStatus();

}  // namespace qdl
