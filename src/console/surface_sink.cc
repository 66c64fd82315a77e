/*
 * Keeps a surface of character cells showing the console model, which stays the source of what is
 * drawn: cells are read back from it, and only the status line is made here. Each drawing result
 * goes through Draw, which holds the first failure until Flush places the cursor and returns it.
 * While in_step_ is set, only changes are drawn. Once it is lost, the next clear of the whole
 * screen or BringInStep makes the surface match again.
 */
#include "console/surface_sink.h"

#include <algorithm>

#include "console/console.h"
#include "platform/errors.h"

namespace qdl {

namespace {

constexpr ConsoleCell kBlank{};

}  // namespace

SurfaceSink::SurfaceSink(ConsoleSurface& surface, bool colour)
    : surface_(surface),
      colour_(colour),
      columns_(ScreenSide(surface.Columns(), 80)),
      rows_(ScreenSide(surface.Rows(), 25)) {}

int SurfaceSink::VisibleColumns(const Console& model) const {
  return std::min(model.Columns(), columns_);
}

int SurfaceSink::VisibleRows(const Console& model) const { return std::min(model.Rows(), rows_); }

// Cuts the far edges only, so an area that starts off the surface ends up inverted and gives
// false: columns 71 to 80 on a 60-column surface become 71 to 60.
bool SurfaceSink::Clip(const Console& model, ConsoleWindow* area) const {
  area->X2 = std::min(area->X2, VisibleColumns(model));
  area->Y2 = std::min(area->Y2, VisibleRows(model));
  return area->X1 <= area->X2 && area->Y1 <= area->Y2;
}

int SurfaceSink::Clearing(const Console& model, bool whole) {
  // A partial clear fills only its window, so the rest must already be right; a whole clear covers
  // everything and needs no redraw first.
  if (!whole) BringInStep(model);
  return kOk;
}

// The whole surface, as a terminal's erase takes the whole terminal.
int SurfaceSink::Cleared(const Console& model, bool whole) {
  const ConsoleCell blank = Blank(model);
  ConsoleWindow area = model.Window();
  if (whole) {
    Draw(surface_.Fill(ConsoleWindow{1, 1, columns_, rows_}, blank));
  } else if (Clip(model, &area)) {
    Draw(surface_.Fill(area, blank));
  }
  // Set before Flush, which takes it back if a drawing failed.
  in_step_ = true;
  return Flush(model);
}

int SurfaceSink::LineBegins(const Console& model) {
  BringInStep(model);
  segment_open_ = false;
  return kOk;
}

// Drawn when the row is left (RowEnds).
void SurfaceSink::CellPut(const Console& model, int column, int row) {
  if (column > VisibleColumns(model) || row > VisibleRows(model)) return;
  if (!segment_open_) {
    segment_column_ = column;
    segment_row_ = row;
    segment_open_ = true;
  }
  segment_end_ = column;
}

void SurfaceSink::RowEnds(const Console& model) {
  if (segment_open_) {
    // The cells are read from the model now, not when they were put, so this has to run before the
    // model scrolls the row. Columns 71 to 80 give 80 - 71 + 1 = 10 cells.
    Draw(PutCells(segment_column_, segment_row_, model.CellsAt(segment_column_, segment_row_),
                  segment_end_ - segment_column_ + 1));
  }
  segment_open_ = false;
}

// A window that the surface shows whole is scrolled there; one that it
// shows in part is drawn again.
void SurfaceSink::Scrolled(const Console& model) {
  const ConsoleWindow window = model.Window();
  ConsoleWindow shown = window;
  if (!Clip(model, &shown)) return;
  // With 24 rows shown of a window ending at row 25, a surface scroll would blank row 24, where
  // the model now has the text from row 25.
  if (shown.X2 == window.X2 && shown.Y2 == window.Y2) {
    Draw(surface_.ScrollUp(window, Blank(model)));
  } else {
    for (int row = shown.Y1; row <= shown.Y2; ++row) EmitRow(model, row, shown.X1, shown.X2);
  }
}

int SurfaceSink::LineEnded(const Console& model) {
  if (const int code = Flush(model); code != kOk) return code;
  restore_row_ = model.CursorRow();
  return kOk;
}

void SurfaceSink::Restore(const Console& model) {
  // Row 0 means nothing was drawn. Otherwise the row recorded by the last line that succeeded wins
  // over the cursor, which may have moved since.
  surface_.Restore(drawn_ ? (restore_row_ != 0 ? restore_row_ : model.CursorRow()) : 0);
  drawn_ = false;
  failure_ = kOk;
  restore_row_ = 0;
}

// Over the bottom row the surface shows, blanked to its end.
int SurfaceSink::ShowStatus(const Console& model, std::string_view text) {
  BringInStep(model);
  // One column is left free, so 80 visible columns give 79 cells, and a single column gives none.
  const auto width = static_cast<std::size_t>(VisibleColumns(model) - 1);
  const std::string_view shown = text.substr(0, width);
  line_.assign(width, kBlank);
  for (std::size_t i = 0; i < shown.size(); ++i) line_[i].Char = static_cast<std::uint8_t>(shown[i]);
  if (width > 0) {
    Draw(surface_.PutCells(1, std::min(model.Rows(), VisibleRows(model)), line_.data(),
                           static_cast<int>(width)));
  }
  status_shown_ = true;
  return Flush(model);
}

int SurfaceSink::ClearStatus(const Console& model) {
  if (!status_shown_) return kOk;
  status_shown_ = false;
  BringInStep(model);
  // The model never held the status text, so its own row, blank or not, is what uncovers the
  // surface.
  EmitRow(model, std::min(model.Rows(), VisibleRows(model)), 1, model.Columns());
  segment_open_ = false;
  return Flush(model);
}

// Before the first clear the surface shows whatever was there; the first
// output of any other kind draws the whole model.
void SurfaceSink::BringInStep(const Console& model) {
  if (in_step_) return;
  in_step_ = true;
  Draw(surface_.Fill(ConsoleWindow{1, 1, columns_, rows_}, kBlank));
  for (int row = 1; row <= VisibleRows(model); ++row) {
    // Rows the model reports blank are left as the fill drew them.
    if (!model.RowBlank(row)) EmitRow(model, row, 1, model.Columns());
  }
}

// The model's cells of one row, as far as the surface shows them.
void SurfaceSink::EmitRow(const Console& model, int row, int from_column, int to_column) {
  to_column = std::min(to_column, VisibleColumns(model));
  if (row > VisibleRows(model) || from_column > to_column) return;
  Draw(PutCells(from_column, row, model.CellsAt(from_column, row), to_column - from_column + 1));
}

int SurfaceSink::PutCells(int column, int row, const ConsoleCell* cells, int count) {
  if (colour_) return surface_.PutCells(column, row, cells, count);
  // A copy is recoloured because the model's cells must keep their attributes for later reads.
  uncoloured_.assign(cells, cells + count);
  for (ConsoleCell& cell : uncoloured_) cell.Attribute = kBlank.Attribute;
  return surface_.PutCells(column, row, uncoloured_.data(), count);
}

ConsoleCell SurfaceSink::Blank(const Console& model) const {
  return ConsoleCell{' ', colour_ ? model.TextAttribute() : kBlank.Attribute};
}

void SurfaceSink::Draw(int code) {
  drawn_ = true;
  // Later drawings still run after a failure, but their codes do not replace the first.
  if (code != kOk && failure_ == kOk) failure_ = code;
}

// The cursor where the model's stands.
int SurfaceSink::Flush(const Console& model) {
  // A cursor beyond the surface, such as row 25 of 24, is not set, and this is no failure.
  if (model.CursorColumn() <= VisibleColumns(model) && model.CursorRow() <= VisibleRows(model)) {
    Draw(surface_.SetCursor(model.CursorColumn(), model.CursorRow()));
  }
  const int code = failure_;
  failure_ = kOk;
  if (code != kOk) in_step_ = false;  // what the console now shows is not known
  return code;
}

}  // namespace qdl
