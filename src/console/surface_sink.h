// The console on a console that takes cells itself (ConsoleSurface, the
// Windows console API): the model's screen drawn there as cells with their
// attributes, rectangles filled and scrolled, the cursor set where the
// model's stands. The cells of a line are drawn a row at a time. A long
// wait's status line covers the bottom row until it is cleared.
#pragma once

#include <string_view>
#include <vector>

#include "console/console_sink.h"
#include "platform/console_cell.h"
#include "platform/console_surface.h"

namespace qdl {

class SurfaceSink final : public ConsoleSink {
 public:
  // The surface outlives the sink; the screen is drawn on it whatever its
  // size. Without colour (NO_COLOR) every cell is drawn light grey on
  // black, the same screen and layout.
  explicit SurfaceSink(ConsoleSurface& surface, bool colour = true);

  int Columns() const override { return columns_; }
  int Rows() const override { return rows_; }
  bool ShowsScreen() const override { return true; }
  int Clearing(const Console& model, bool whole) override;
  int Cleared(const Console& model, bool whole) override;
  int LineBegins(const Console& model) override;
  void CellPut(const Console& model, int column, int row) override;
  void RowEnds(const Console& model) override;
  void Scrolled(const Console& model) override;
  int LineEnded(const Console& model) override;
  // The code page and colours go back even when nothing was drawn.
  void Restore(const Console& model) override;
  int ShowStatus(const Console& model, std::string_view text) override;
  int ClearStatus(const Console& model) override;

 private:
  int VisibleColumns(const Console& model) const;
  int VisibleRows(const Console& model) const;
  // The part of an area that the surface shows; false when none of it.
  bool Clip(const Console& model, ConsoleWindow* area) const;
  void BringInStep(const Console& model);
  void EmitRow(const Console& model, int row, int from_column, int to_column);
  // Cells and blanks as drawn: in their colours, or without.
  int PutCells(int column, int row, const ConsoleCell* cells, int count);
  ConsoleCell Blank(const Console& model) const;
  // A drawing operation's result: what was drawn, and the first failure.
  void Draw(int code);
  // The cursor set; 0, or the first failure since the last Flush.
  int Flush(const Console& model);

  ConsoleSurface& surface_;
  bool colour_;
  std::vector<ConsoleCell> uncoloured_;  // a row's cells drawn without colour
  int columns_;  // the surface's size; the model is drawn at its top left
  int rows_;
  bool status_shown_ = false;
  bool in_step_ = false;       // the surface shows the model
  bool drawn_ = false;         // drawn since the last Restore
  bool segment_open_ = false;  // cells of the row being written wait to be drawn:
  int segment_column_ = 0;     // the row, from one column to another
  int segment_row_ = 0;
  int segment_end_ = 0;
  int restore_row_ = 0;        // 0 while nothing has been written
  int failure_ = 0;            // the first failed drawing since the last Flush
  std::vector<ConsoleCell> line_;  // the status line's cells
};

}  // namespace qdl
