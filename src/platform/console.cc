#include "platform/console.h"

#include <algorithm>
#include <memory>

#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/failure.h"

namespace qdl {

namespace {

constexpr int kMaxSide = 255;
constexpr ConsoleCell kBlank{};

// The CGA colour order (black, blue, green, cyan, red, magenta, brown, light
// grey) as ANSI colour numbers.
constexpr int kAnsiOfCga[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A side the terminal reports; nothing usable means the 80 by 25 screen.
int SideOf(int reported, int fallback) {
  if (reported < 1) return fallback;
  return std::min(reported, kMaxSide);
}

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (length > 0) out += digits[--length];
}

void AppendSgr(std::string& out, std::uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  out += "\x1b[0;";
  AppendNumber(out, ((foreground & 8) != 0 ? 90 : 30) + kAnsiOfCga[foreground & 7]);
  out += ';';
  AppendNumber(out, 40 + kAnsiOfCga[background]);
  out += 'm';
}

void AppendCup(std::string& out, int column, int row) {
  out += "\x1b[";
  AppendNumber(out, row);
  out += ';';
  AppendNumber(out, column);
  out += 'H';
}

std::unique_ptr<Console> g_console;

}  // namespace

std::string AttributeSgr(std::uint8_t attribute) {
  std::string out;
  AppendSgr(out, attribute);
  return out;
}

Console::Console(const ConsoleShape& shape)
    : terminal_(shape.Terminal),
      surface_(shape.Terminal ? shape.Surface : nullptr),
      interactive_(shape.Terminal || shape.Interactive),
      plain_cp437_(shape.PlainCp437),
      terminal_columns_(shape.Terminal ? SideOf(shape.Columns, 80) : 80),
      terminal_rows_(shape.Terminal ? SideOf(shape.Rows, 25) : 25),
      status_columns_(SideOf(shape.Columns, 80) - 1) {
  Resize(terminal_columns_, terminal_rows_);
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

void Console::SetTextMode(int code) {
  // Every 80 by 25 mode is shown in colour; other shapes are not offered.
  if (code != 2 && code != 3 && code != 7) return;
  attribute_ = 7;
  Resize(80, 25);
  ClearScreen();
}

void Console::ClearScreen() {
  CheckScreen();
  const bool whole = window_.X1 == 1 && window_.Y1 == 1 && window_.X2 == columns_ &&
                     window_.Y2 == rows_;
  if (terminal_ && !whole) BringInStep();
  for (int row = window_.Y1; row <= window_.Y2; ++row) ClearRow(row);
  cursor_x_ = window_.X1;
  cursor_y_ = window_.Y1;
  wrap_pending_ = false;
  if (!terminal_) return;
  if (surface_ != nullptr) {
    // The whole surface, as a terminal's erase takes the whole terminal.
    ConsoleWindow area = window_;
    if (whole) {
      Draw(surface_->Fill(ConsoleWindow{1, 1, terminal_columns_, terminal_rows_},
                          ConsoleCell{' ', attribute_}));
    } else if (Clip(&area)) {
      Draw(surface_->Fill(area, ConsoleCell{' ', attribute_}));
    }
    in_step_ = true;
  } else if (whole) {
    // Back colour erase fills the cleared terminal with the background.
    EmitSgr(attribute_);
    pending_ += "\x1b[H\x1b[2J";
    in_step_ = true;
  } else {
    for (int row = window_.Y1; row <= window_.Y2; ++row) EmitRow(row, window_.X1, window_.X2);
  }
  Flush();
}

void Console::SetWindow(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > columns_ || y2 > rows_) return;
  window_ = ConsoleWindow{x1, y1, x2, y2};
  cursor_x_ = x1;
  cursor_y_ = y1;
  wrap_pending_ = false;
}

void Console::WriteLine(std::string_view text) {
  line_.clear();
  for (const char c : text) line_.push_back(ConsoleCell{static_cast<std::uint8_t>(c), attribute_});
  WriteCells(line_.data(), line_.size());
}

void Console::WriteCells(const ConsoleCell* cells, std::size_t count) {
  if (!terminal_) {
    for (std::size_t i = 0; i < count; ++i) {
      PutChar(cells[i]);
      if (plain_cp437_) {
        pending_ += static_cast<char>(cells[i].Char);
      } else {
        AppendCp437AsUtf8(pending_, cells[i].Char);
      }
    }
    LineEnd();
    pending_ += plain_cp437_ ? "\r\n" : "\n";
    Flush();
    return;
  }
  CheckScreen();
  BringInStep();
  segment_open_ = false;
  for (std::size_t i = 0; i < count; ++i) PutChar(cells[i]);
  LineEnd();
  Flush();
  if (restore_row_ != cursor_y_) {
    restore_row_ = cursor_y_;
    Os().SetRestoreRow(restore_row_);
  }
}

void Console::SetTextColour(int colour) {
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x70) | (colour & 0x0F));
}

void Console::Restore() {
  if (surface_ != nullptr) {
    // The code page and colours go back even when nothing was drawn.
    surface_->Restore(drawn_ ? (restore_row_ != 0 ? restore_row_ : cursor_y_) : 0);
    drawn_ = false;
    surface_failure_ = kOk;
    if (restore_row_ != 0) {
      restore_row_ = 0;
      Os().SetRestoreRow(0);
    }
    return;
  }
  if (!terminal_ || !drawn_) return;
  drawn_ = false;
  const int row = restore_row_ != 0 ? restore_row_ : cursor_y_;
  pending_.clear();
  pending_ += "\x1b[r\x1b[0m";
  if (row <= terminal_rows_) {
    AppendCup(pending_, 1, row);
  } else {
    // The row below the last line is off the terminal: make it.
    AppendCup(pending_, 1, terminal_rows_);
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
    Os().SetRestoreRow(0);
  }
}

void Console::ShowStatus(std::string_view text) {
  if (!interactive_) return;
  std::string_view shown = text.substr(0, static_cast<std::size_t>(std::max(status_columns_, 0)));
  if (!terminal_ && plain_cp437_) {
    // A console that takes the bytes as they are: the line is blanked to
    // its end with spaces.
    pending_ += '\r';
    pending_ += shown;
    pending_.append(static_cast<std::size_t>(std::max(status_columns_, 0)) - shown.size(), ' ');
  } else if (!terminal_) {
    pending_ += '\r';
    pending_ += Cp437ToUtf8(shown);
    pending_ += "\x1b[K";
  } else if (surface_ != nullptr) {
    CheckScreen();
    BringInStep();
    const auto width = static_cast<std::size_t>(VisibleColumns() - 1);
    shown = shown.substr(0, width);
    line_.assign(width, kBlank);
    for (std::size_t i = 0; i < shown.size(); ++i) line_[i].Char = static_cast<std::uint8_t>(shown[i]);
    if (width > 0) {
      Draw(surface_->PutCells(1, std::min(rows_, VisibleRows()), line_.data(), static_cast<int>(width)));
    }
  } else {
    CheckScreen();
    BringInStep();
    const int row = std::min(rows_, VisibleRows());
    shown = shown.substr(0, static_cast<std::size_t>(VisibleColumns() - 1));
    EmitCursor(1, row);
    EmitSgr(kBlank.Attribute);
    pending_ += Cp437ToUtf8(shown);
    pending_.append(static_cast<std::size_t>(VisibleColumns() - 1) - shown.size(), ' ');
    segment_open_ = false;
  }
  status_shown_ = true;
  Flush();
}

void Console::ClearStatus() {
  if (!status_shown_) return;
  status_shown_ = false;
  if (!terminal_ && plain_cp437_) {
    pending_ += '\r';
    pending_.append(static_cast<std::size_t>(std::max(status_columns_, 0)), ' ');
    pending_ += '\r';
  } else if (!terminal_) {
    pending_ += "\r\x1b[K";
  } else {
    CheckScreen();
    BringInStep();
    EmitRow(std::min(rows_, VisibleRows()), 1, columns_);
    segment_open_ = false;
  }
  Flush();
}

ConsoleCell Console::Cell(int column, int row) const {
  if (column < 1 || column > columns_ || row < 1 || row > rows_) return kBlank;
  return At(column, row);
}

std::string Console::RowText(int row) const {
  std::string text;
  if (row < 1 || row > rows_) return text;
  text.reserve(static_cast<std::size_t>(columns_));
  for (int column = 1; column <= columns_; ++column) {
    text += static_cast<char>(At(column, row).Char);
  }
  return text;
}

// One character at the cursor. A character after one that filled the
// window's row starts the next row first, so a line exactly as wide as the
// window takes one row.
void Console::PutChar(ConsoleCell cell) {
  if (wrap_pending_) {
    wrap_pending_ = false;
    cursor_x_ = window_.X1;
    NextRow();
  }
  At(cursor_x_, cursor_y_) = cell;
  if (terminal_ && cursor_x_ <= VisibleColumns() && cursor_y_ <= VisibleRows()) {
    if (surface_ != nullptr) {
      // Drawn when the row is left (CloseSegment).
      if (!segment_open_) {
        segment_column_ = cursor_x_;
        segment_row_ = cursor_y_;
        segment_open_ = true;
      }
      segment_end_ = cursor_x_;
    } else {
      if (!segment_open_) {
        EmitCursor(cursor_x_, cursor_y_);
        segment_open_ = true;
      }
      EmitSgr(cell.Attribute);
      AppendCp437AsUtf8(pending_, cell.Char);
    }
  }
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
  CloseSegment();
  if (cursor_y_ < window_.Y2) {
    ++cursor_y_;
  } else {
    ScrollWindow();
  }
}

// A surface's cells of the row being written are drawn before the row
// moves.
void Console::CloseSegment() {
  if (surface_ != nullptr && segment_open_) {
    Draw(surface_->PutCells(segment_column_, segment_row_, &At(segment_column_, segment_row_),
                            segment_end_ - segment_column_ + 1));
  }
  segment_open_ = false;
}

void Console::ScrollWindow() {
  const int width = window_.X2 - window_.X1 + 1;
  for (int row = window_.Y1; row < window_.Y2; ++row) {
    std::copy_n(&At(window_.X1, row + 1), width, &At(window_.X1, row));
  }
  ClearRow(window_.Y2);
  if (terminal_) DrawScroll();
}

void Console::ClearRow(int row) {
  std::fill_n(&At(window_.X1, row), window_.X2 - window_.X1 + 1, ConsoleCell{' ', attribute_});
}

// The terminal follows a scroll of the model's window. A window as wide as
// the model scrolls as the terminal's scroll region (its visible rows); a
// narrower one is drawn again.
void Console::DrawScroll() {
  if (surface_ != nullptr) {
    ConsoleWindow shown = window_;
    if (!Clip(&shown)) return;
    if (shown.X2 == window_.X2 && shown.Y2 == window_.Y2) {
      Draw(surface_->ScrollUp(window_, ConsoleCell{' ', attribute_}));
    } else {
      for (int row = shown.Y1; row <= shown.Y2; ++row) EmitRow(row, shown.X1, shown.X2);
    }
    return;
  }
  const int bottom = std::min(window_.Y2, VisibleRows());
  if (window_.Y1 > bottom || window_.X1 > VisibleColumns()) return;
  if (window_.X1 == 1 && window_.X2 == columns_ && window_.Y1 < bottom) {
    if (scroll_top_ != window_.Y1 || scroll_bottom_ != bottom) {
      pending_ += "\x1b[";
      AppendNumber(pending_, window_.Y1);
      pending_ += ';';
      AppendNumber(pending_, bottom);
      pending_ += 'r';
      scroll_top_ = window_.Y1;
      scroll_bottom_ = bottom;
    }
    EmitCursor(1, bottom);
    pending_ += '\n';
    // The freed row, or the model's row that moved into the terminal's
    // last row when the window reaches below the terminal.
    EmitRow(bottom, 1, columns_);
  } else {
    for (int row = window_.Y1; row <= bottom; ++row) EmitRow(row, window_.X1, window_.X2);
  }
}

// Before the first clear the terminal shows whatever was there; the first
// output of any other kind draws the whole model.
void Console::BringInStep() {
  if (in_step_) return;
  in_step_ = true;
  if (surface_ != nullptr) {
    Draw(surface_->Fill(ConsoleWindow{1, 1, terminal_columns_, terminal_rows_}, kBlank));
  } else {
    EmitSgr(kBlank.Attribute);
    pending_ += "\x1b[H\x1b[2J";
  }
  for (int row = 1; row <= VisibleRows(); ++row) {
    if (!RowBlank(row)) EmitRow(row, 1, columns_);
  }
}

bool Console::RowBlank(int row) const {
  const ConsoleCell* first = &At(1, row);
  return std::all_of(first, first + columns_, [](const ConsoleCell& cell) { return cell == kBlank; });
}

void Console::EmitSgr(std::uint8_t attribute) {
  const int shown = attribute & 0x7F;  // blink is not shown
  if (emitted_attribute_ == shown) return;
  AppendSgr(pending_, attribute);
  emitted_attribute_ = shown;
}

void Console::EmitCursor(int column, int row) { AppendCup(pending_, column, row); }

// The model's cells of one row, as far as the terminal shows them.
void Console::EmitRow(int row, int from_column, int to_column) {
  to_column = std::min(to_column, VisibleColumns());
  if (row > VisibleRows() || from_column > to_column) return;
  if (surface_ != nullptr) {
    Draw(surface_->PutCells(from_column, row, &At(from_column, row), to_column - from_column + 1));
    return;
  }
  EmitCursor(from_column, row);
  for (int column = from_column; column <= to_column; ++column) {
    const ConsoleCell& cell = At(column, row);
    EmitSgr(cell.Attribute);
    AppendCp437AsUtf8(pending_, cell.Char);
  }
}

// After a stop the terminal shows whatever the shell left there: the
// whole screen is drawn again, with the scroll region and colours.
void Console::CheckScreen() {
  if (!terminal_ || !Os().ScreenLost()) return;
  in_step_ = false;
  segment_open_ = false;
  emitted_attribute_ = -1;
  scroll_top_ = 0;
  scroll_bottom_ = 0;
}

void Console::Draw(int code) {
  drawn_ = true;
  if (code != kOk && surface_failure_ == kOk) surface_failure_ = code;
}

bool Console::Clip(ConsoleWindow* area) const {
  area->X2 = std::min(area->X2, VisibleColumns());
  area->Y2 = std::min(area->Y2, VisibleRows());
  return area->X1 <= area->X2 && area->Y1 <= area->Y2;
}

void Console::Flush() {
  if (surface_ != nullptr) {
    if (cursor_x_ <= VisibleColumns() && cursor_y_ <= VisibleRows()) {
      Draw(surface_->SetCursor(cursor_x_, cursor_y_));
    }
    const int code = surface_failure_;
    surface_failure_ = kOk;
    if (code != kOk) {
      in_step_ = false;  // what the console now shows is not known
      FailedFileOperation(code, "standard output");
    }
    return;
  }
  if (pending_.empty()) return;
  if (terminal_) drawn_ = true;
  const int code = Os().WriteOutput(pending_);
  pending_.clear();
  if (code != kOk) {
    // What the terminal now shows is not known.
    in_step_ = false;
    emitted_attribute_ = -1;
    scroll_top_ = 0;
    scroll_bottom_ = 0;
    FailedFileOperation(code, "standard output");
  }
}

void InitConsole() { g_console = std::make_unique<Console>(Os().QueryConsole()); }

Console& TheConsole() {
  if (!g_console) InitConsole();
  return *g_console;
}

int CurrentTextMode() { return TheConsole().CurrentTextMode(); }
void SetTextMode(int code) { TheConsole().SetTextMode(code); }
void ClearScreen() { TheConsole().ClearScreen(); }
void SetWindow(int x1, int y1, int x2, int y2) { TheConsole().SetWindow(x1, y1, x2, y2); }
void WriteLine(std::string_view text) { TheConsole().WriteLine(text); }
void SetTextColour(int colour) { TheConsole().SetTextColour(colour); }
std::uint8_t TextAttribute() { return TheConsole().TextAttribute(); }
void SetTextAttribute(std::uint8_t attribute) { TheConsole().SetTextAttribute(attribute); }
void ShowStatus(std::string_view text) { TheConsole().ShowStatus(text); }
void ClearStatus() { TheConsole().ClearStatus(); }

}  // namespace qdl
