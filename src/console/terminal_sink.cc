#include "console/terminal_sink.h"

#include <algorithm>

#include "console/console.h"
#include "console/cp437.h"
#include "console/ecma48.h"
#include "platform/errors.h"
#include "platform/platform.h"

namespace qdl {

namespace {

constexpr ConsoleCell kBlank{};
// The status line's text is made for 79 columns; it never covers the
// bottom row's last column, where a character leaves the terminal about
// to wrap (or scrolls it), on a screen of any width.
constexpr int kStatusColumns = 79;

}  // namespace

TerminalSink::TerminalSink(TerminalEvents& events, int columns, int rows, bool screen, bool colour)
    : events_(events),
      plain_(LineEnds::kUtf8Lf, StatusLine::kErasedByEscape, columns),
      screen_(screen),
      colour_(colour),
      terminal_columns_(ScreenSide(columns, 80)),
      terminal_rows_(ScreenSide(rows, 25)) {}

int TerminalSink::VisibleColumns(const Console& model) const {
  return std::min(model.Columns(), terminal_columns_);
}

int TerminalSink::VisibleRows(const Console& model) const {
  return std::min(model.Rows(), terminal_rows_);
}

int TerminalSink::Clearing(const Console& model, bool whole) {
  if (const int code = CheckScreen(model); code != kOk) return code;
  if (screen_ && !whole) BringInStep(model);
  return kOk;
}

int TerminalSink::Cleared(const Console& model, bool whole) {
  if (!screen_) return kOk;
  const ConsoleWindow window = model.Window();
  if (whole) {
    // Back colour erase fills the cleared terminal with the background.
    EmitSgr(model.TextAttribute());
    pending_ += kEraseDisplay;
    in_step_ = true;
  } else {
    for (int row = window.Y1; row <= window.Y2; ++row) EmitRow(model, row, window.X1, window.X2);
  }
  return Flush();
}

int TerminalSink::LineBegins(const Console& model) {
  if (const int code = CheckScreen(model); code != kOk) return code;
  if (!screen_) return kOk;
  BringInStep(model);
  segment_open_ = false;
  return kOk;
}

void TerminalSink::CellPut(const Console& model, int column, int row) {
  if (!screen_) {
    plain_.CellPut(model, column, row);
    return;
  }
  if (column > VisibleColumns(model) || row > VisibleRows(model)) return;
  if (!segment_open_) {
    AppendCursorPosition(pending_, column, row);
    segment_open_ = true;
  }
  const ConsoleCell cell = model.Cell(column, row);
  EmitSgr(cell.Attribute);
  AppendCp437AsUtf8(pending_, cell.Char);
}

void TerminalSink::Scrolled(const Console& model) {
  if (screen_) DrawScroll(model);
}

int TerminalSink::LineEnded(const Console& model) {
  if (!screen_) return plain_.LineEnded(model);
  if (const int code = Flush(); code != kOk) return code;
  if (restore_row_ != model.CursorRow()) {
    restore_row_ = model.CursorRow();
    events_.SetRestoreRow(restore_row_);
  }
  return kOk;
}

void TerminalSink::Restore(const Console& model) {
  if (!screen_ || !drawn_) return;
  drawn_ = false;
  const int row = restore_row_ != 0 ? restore_row_ : model.CursorRow();
  pending_.clear();
  if (row <= terminal_rows_) {
    AppendRestoreSequence(pending_, row);
  } else {
    // The row below the last line is off the terminal: make it.
    AppendRestoreSequence(pending_, terminal_rows_);
    pending_ += '\n';
    in_step_ = false;
  }
  // The run is ending; a failure here has nowhere left to be reported.
  static_cast<void>(Os().WriteOutput(pending_));
  pending_.clear();
  emitted_attribute_ = -1;
  scroll_top_ = 0;
  scroll_bottom_ = 0;
  if (restore_row_ != 0) {
    restore_row_ = 0;
    events_.SetRestoreRow(0);
  }
}

// Over the screen's bottom row, or the current line of the plain lines.
int TerminalSink::ShowStatus(const Console& model, std::string_view text) {
  if (const int code = CheckScreen(model); code != kOk) return code;
  if (!screen_) return plain_.ShowStatus(model, text);
  BringInStep(model);
  const int width = std::min(VisibleColumns(model) - 1, kStatusColumns);
  const std::string_view shown = text.substr(0, static_cast<std::size_t>(width));
  AppendCursorPosition(pending_, 1, std::min(model.Rows(), VisibleRows(model)));
  EmitSgr(kBlank.Attribute);
  for (const char c : shown) AppendCp437AsUtf8(pending_, static_cast<std::uint8_t>(c));
  pending_.append(static_cast<std::size_t>(width) - shown.size(), ' ');
  segment_open_ = false;
  status_shown_ = true;
  return Flush();
}

int TerminalSink::ClearStatus(const Console& model) {
  if (!screen_) return plain_.ClearStatus(model);
  if (!status_shown_) return kOk;
  status_shown_ = false;
  if (const int code = CheckScreen(model); code != kOk) return code;
  if (!screen_) return kOk;  // the terminal was cleared for the plain lines
  BringInStep(model);
  EmitRow(model, std::min(model.Rows(), VisibleRows(model)), 1, model.Columns());
  segment_open_ = false;
  return Flush();
}

// After a stop the terminal shows whatever the shell left there, after a
// resize whatever the terminal made of the screen: the whole screen is
// drawn again, with the scroll region and colours.
int TerminalSink::CheckScreen(const Console&) {
  int columns = 0;
  int rows = 0;
  if (events_.Resized(&columns, &rows)) {
    if (const int code = Resize(columns, rows); code != kOk) return code;
  }
  if (events_.ScreenLost()) LoseStep();
  return kOk;
}

int TerminalSink::Resize(int columns, int rows) {
  terminal_columns_ = ScreenSide(columns, 80);
  terminal_rows_ = ScreenSide(rows, 25);
  plain_.SetColumns(terminal_columns_);
  const bool screen = ShowsWholeScreen(terminal_columns_, terminal_rows_);
  LoseStep();
  if (screen == screen_) return kOk;
  screen_ = screen;
  status_shown_ = false;
  if (screen) {
    // Back from the plain lines: a status line they showed is gone with
    // the next drawing.
    plain_ = PlainLineSink(LineEnds::kUtf8Lf, StatusLine::kErasedByEscape, terminal_columns_);
    return kOk;
  }
  // Too small for the screen: the terminal left as a restore leaves it, and
  // cleared for the plain lines that follow.
  if (restore_row_ != 0) {
    restore_row_ = 0;
    events_.SetRestoreRow(0);
  }
  if (!drawn_) return kOk;
  drawn_ = false;
  std::string reset = "\x1b[r\x1b[0m";
  reset += kEraseDisplay;
  return Os().WriteOutput(reset);
}

void TerminalSink::LoseStep() {
  in_step_ = false;
  segment_open_ = false;
  emitted_attribute_ = -1;
  scroll_top_ = 0;
  scroll_bottom_ = 0;
}

// Before the first clear the terminal shows whatever was there; the first
// output of any other kind draws the whole model.
void TerminalSink::BringInStep(const Console& model) {
  if (in_step_) return;
  in_step_ = true;
  EmitSgr(kBlank.Attribute);
  pending_ += kEraseDisplay;
  for (int row = 1; row <= VisibleRows(model); ++row) {
    if (!model.RowBlank(row)) EmitRow(model, row, 1, model.Columns());
  }
}

// The terminal follows a scroll of the model's window. A window as wide as
// the model scrolls as the terminal's scroll region (its visible rows); a
// narrower one is drawn again.
void TerminalSink::DrawScroll(const Console& model) {
  const ConsoleWindow window = model.Window();
  const int bottom = std::min(window.Y2, VisibleRows(model));
  if (window.Y1 > bottom || window.X1 > VisibleColumns(model)) return;
  if (window.X1 == 1 && window.X2 == model.Columns() && window.Y1 < bottom) {
    if (scroll_top_ != window.Y1 || scroll_bottom_ != bottom) {
      AppendScrollRegion(pending_, window.Y1, bottom);
      scroll_top_ = window.Y1;
      scroll_bottom_ = bottom;
    }
    AppendCursorPosition(pending_, 1, bottom);
    pending_ += '\n';
    // The freed row, or the model's row that moved into the terminal's
    // last row when the window reaches below the terminal.
    EmitRow(model, bottom, 1, model.Columns());
  } else {
    for (int row = window.Y1; row <= bottom; ++row) EmitRow(model, row, window.X1, window.X2);
  }
}

void TerminalSink::EmitSgr(int attribute) {
  // Without colour every cell is the terminal's own colours, set once.
  const int shown = colour_ ? attribute & 0x7F : 0;  // blink is not shown
  if (emitted_attribute_ == shown) return;
  if (colour_) {
    AppendSgr(pending_, static_cast<std::uint8_t>(attribute));
  } else {
    pending_ += "\x1b[0m";
  }
  emitted_attribute_ = shown;
}

// The model's cells of one row, as far as the terminal shows them.
void TerminalSink::EmitRow(const Console& model, int row, int from_column, int to_column) {
  to_column = std::min(to_column, VisibleColumns(model));
  if (row > VisibleRows(model) || from_column > to_column) return;
  AppendCursorPosition(pending_, from_column, row);
  const ConsoleCell* cells = model.CellsAt(from_column, row);
  for (int i = 0; i <= to_column - from_column; ++i) {
    EmitSgr(cells[i].Attribute);
    AppendCp437AsUtf8(pending_, cells[i].Char);
  }
}

int TerminalSink::Flush() {
  if (pending_.empty()) return kOk;
  drawn_ = true;
  const int code = Os().WriteOutput(pending_);
  pending_.clear();
  // What the terminal now shows is not known.
  if (code != kOk) LoseStep();
  return code;
}

}  // namespace qdl
