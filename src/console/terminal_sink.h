// The console on a terminal: the model's screen drawn at the terminal's
// top left with ECMA-48 sequences (clear, cursor position, the window's
// rows as the scroll region, SGR colours from the attribute byte), text as
// UTF-8, control bytes as their glyphs.
//
// Only what changed is written, and the terminal is told no more than it
// needs: the cursor placed where a line starts, colours when they change,
// a window as wide as the screen scrolled as the terminal's scroll region.
// A terminal that lost the screen (the process was stopped and continued,
// or the terminal was resized) is drawn again, whole, with the next
// output. A terminal smaller than 80 by 25 gets the plain lines instead
// (plain_sink.h, the status line erased by ESC[K); one resized to that
// size during a run goes over to them, its screen left as a restore leaves
// it and cleared, and comes back to the screen when it grows again.
#pragma once

#include <string>
#include <string_view>

#include "console/console_sink.h"
#include "console/plain_sink.h"
#include "platform/terminal_events.h"

namespace qdl {

class TerminalSink final : public ConsoleSink {
 public:
  // A terminal of columns by rows (a side not known: 80 by 25); screen:
  // it shows the model's screen, else the plain lines. events: the
  // terminal's signals (Platform::WatchTerminal), with the restore
  // sequence of ecma48.h. Without colour (NO_COLOR) the screen is the
  // same, in the terminal's own colours: no SGR sequence but the reset.
  TerminalSink(TerminalEvents& events, int columns, int rows, bool screen, bool colour = true);

  int Columns() const override { return screen_ ? terminal_columns_ : 80; }
  int Rows() const override { return screen_ ? terminal_rows_ : 25; }
  bool ShowsScreen() const override { return screen_; }
  int Clearing(const Console& model, bool whole) override;
  int Cleared(const Console& model, bool whole) override;
  int LineBegins(const Console& model) override;
  void CellPut(const Console& model, int column, int row) override;
  void RowEnds(const Console&) override { segment_open_ = false; }
  void Scrolled(const Console& model) override;
  int LineEnded(const Console& model) override;
  void Restore(const Console& model) override;
  int ShowStatus(const Console& model, std::string_view text) override;
  int ClearStatus(const Console& model) override;

 private:
  // The part of the model the terminal has room for.
  int VisibleColumns(const Console& model) const;
  int VisibleRows(const Console& model) const;
  // 0, or the code of a failed write.
  int CheckScreen(const Console& model);
  int Resize(int columns, int rows);
  void LoseStep();
  void BringInStep(const Console& model);
  void DrawScroll(const Console& model);
  void EmitSgr(int attribute);
  void EmitRow(const Console& model, int row, int from_column, int to_column);
  int Flush();

  TerminalEvents& events_;
  PlainLineSink plain_;   // while the terminal is too small for the screen
  bool screen_;           // the terminal shows the screen
  bool colour_;           // the cells' colours are shown
  int terminal_columns_;  // the terminal's size; the model is drawn at its top left
  int terminal_rows_;
  bool status_shown_ = false;
  bool in_step_ = false;        // the terminal shows the model
  bool drawn_ = false;          // output since the last Restore
  bool segment_open_ = false;   // the terminal's cursor follows the text being written
  int emitted_attribute_ = -1;  // the SGR state the terminal is in; -1 unknown
  int scroll_top_ = 0;          // the terminal's scroll region; 0 none or unknown
  int scroll_bottom_ = 0;
  int restore_row_ = 0;         // 0 while nothing has been written
  std::string pending_;         // output not yet written
};

}  // namespace qdl
