// A console that takes cells with their attributes itself (the Windows
// console API) rather than a stream of ECMA-48 sequences, as the platform
// answers it (Platform::CellSurface): what the console's surface sink
// (console/surface_sink.h) draws the console model's screen on, and what
// its lines sink (console/console_lines_sink.h) writes a viewer's lines
// on.
//
// Coordinates are the model's: 1-based columns and rows of the screen,
// which the surface shows from its own top left. Every drawing operation
// returns 0 or the error code of the failure.
#pragma once

#include "platform/console_cell.h"

namespace qdl {

class ConsoleSurface {
 public:
  virtual ~ConsoleSurface() = default;
  // The size of the console's window.
  virtual int Columns() const = 0;
  virtual int Rows() const = 0;
  // count cells of one row, from column on.
  virtual int PutCells(int column, int row, const ConsoleCell* cells, int count) = 0;
  // Every cell of the rectangle becomes cell.
  virtual int Fill(const ConsoleWindow& area, ConsoleCell cell) = 0;
  // The rectangle's rows move up by one, its top row leaving; its bottom
  // row becomes fill. Nothing outside the rectangle changes.
  virtual int ScrollUp(const ConsoleWindow& area, ConsoleCell fill) = 0;
  virtual int SetCursor(int column, int row) = 0;
  // The other way, line after line as a terminal's output goes: count
  // cells at the start of the cursor's line (of the next line when the
  // cursor does not stand at a line's start), the rest of the line blank
  // in the console's own colours, then the cursor to the next line's
  // start. At the bottom the console scrolls, and what leaves its window
  // stays in its history, to be scrolled back to.
  virtual int PutLine(const ConsoleCell* cells, int count) = 0;
  // Leaves the console as the program found it (its code page and
  // colours), the cursor at the start of row; below the surface's last
  // row the console scrolls to make it. Row 0 leaves the cursor where it
  // is.
  virtual void Restore(int row) = 0;
};

}  // namespace qdl
