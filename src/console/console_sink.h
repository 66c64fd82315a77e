// Where the console's screen goes: one sink per kind of output.
//   - a terminal: ECMA-48 sequences (terminal_sink.h);
//   - a console that takes cells itself, the Windows console API
//     (surface_sink.h);
//   - a pipe or a file, or a terminal that cannot show the screen: the
//     plain lines (plain_sink.h).
// The sink is chosen once from what standard output is, as the platform
// says (console_output.h).
//
// The console model (console.h) keeps the screen exact and tells its sink
// what it changed, each event with the model to read what the sink needs;
// a sink writes nothing that the model does not hold, except the status
// line of a wait, which is each sink's own. Bytes go to the platform's
// standard output (Os().WriteOutput), so that a test or a wrapping
// platform sees, and can fail, every one of them. The events that write
// return 0 or the code of the failed write or drawing, which the model
// hands to its caller; what is not yet written then is lost.
#pragma once

#include <algorithm>
#include <string_view>

#include "platform/errors.h"

namespace qdl {

class Console;

// A side of a terminal or console as the model can take it: one not
// known (below 1) is the fallback, the model's sides are at most 255.
inline int ScreenSide(int reported, int fallback) {
  if (reported < 1) return fallback;
  return std::min(reported, 255);
}

// Whether a terminal or console of this size shows the whole 80 by 25
// screen; a smaller one gets plain lines, which it can scroll back through.
inline bool ShowsWholeScreen(int columns, int rows) { return columns >= 80 && rows >= 25; }

class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;

  // The screen the model starts with: the terminal's or console's size, or
  // 80 by 25.
  virtual int Columns() const = 0;
  virtual int Rows() const = 0;
  // The model's screen is drawn (rather than its lines written one after
  // another).
  virtual bool ShowsScreen() const = 0;

  // ClearScreen: before the window is cleared, and after. whole: the window
  // is the whole screen.
  virtual int Clearing(const Console&, bool /*whole*/) { return kOk; }
  virtual int Cleared(const Console&, bool /*whole*/) { return kOk; }
  // A line (WriteLine, WriteCells): it begins; one cell was put at column
  // and row; the cursor is about to leave its row (the row's cells still as
  // written); the window scrolled up, its bottom row cleared; the line
  // ended, the cursor at the start of the window's next row.
  virtual int LineBegins(const Console&) { return kOk; }
  virtual void CellPut(const Console& model, int column, int row) = 0;
  virtual void RowEnds(const Console&) {}
  virtual void Scrolled(const Console&) {}
  virtual int LineEnded(const Console& model) = 0;

  // Leaves the output usable for what comes after the program: the cursor
  // at the start of the row below the last line written. The run is
  // ending: a failure here has nowhere left to be reported.
  virtual void Restore(const Console& model) = 0;
  // One status line for the person watching a long wait, in place until
  // ClearStatus puts back what it covered; the model does not hold it.
  virtual int ShowStatus(const Console& model, std::string_view text) = 0;
  virtual int ClearStatus(const Console& model) = 0;
};

}  // namespace qdl
