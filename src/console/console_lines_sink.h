// The viewer's lines on a console that takes cells (ConsoleSurface, the
// Windows console API), one after another as a terminal shows a program's
// output: each row of the console model, as it is left, goes to the line
// the console's cursor is on, in its colours, and the console's own line
// end follows, scrolling the console's buffer, so that every row shown
// can be scrolled back to. Nothing is cleared and no status line shown.
#pragma once

#include <string_view>

#include "console/console_sink.h"
#include "platform/console_surface.h"

namespace qdl {

class ConsoleLinesSink final : public ConsoleSink {
 public:
  // The surface outlives the sink.
  explicit ConsoleLinesSink(ConsoleSurface& surface) : surface_(surface) {}

  int Columns() const override { return 80; }
  int Rows() const override { return 25; }
  bool ShowsScreen() const override { return false; }
  int LineBegins(const Console& model) override;
  void CellPut(const Console& model, int column, int row) override;
  void RowEnds(const Console& model) override;
  // 0, or the first failed line of the model's line.
  int LineEnded(const Console& model) override;
  // The console's code page and colours go back; the cursor stays at the
  // start of the line below the last one.
  void Restore(const Console& model) override;
  int ShowStatus(const Console&, std::string_view) override { return kOk; }
  int ClearStatus(const Console&) override { return kOk; }

 private:
  ConsoleSurface& surface_;
  int row_ = 0;     // the model's row being written
  int extent_ = 0;  // its last column put
  int failure_ = 0;  // the first failed line of the model's line
};

}  // namespace qdl
