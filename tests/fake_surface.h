// A console surface for tests: a grid of cells that takes the drawing
// operations as a Windows console would, starting with cells no program
// wrote, and keeps the rows that lines scroll out of it. It can be
// compared with the console model, and told to fail.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/console_surface.h"

namespace qdl::testing {

class FakeSurface : public ConsoleSurface {
 public:
  FakeSurface(int columns, int rows)
      : columns_(columns), rows_(rows),
        cells_(static_cast<std::size_t>(columns * rows), ConsoleCell{'X', 0x4F}) {}

  int PutCells(int column, int row, const ConsoleCell* cells, int count) override {
    if (!Inside(column, row) || count < 0 || column + count - 1 > columns_) return Refused("PutCells");
    for (int i = 0; i < count; ++i) At(column + i, row) = cells[i];
    return fail_code;
  }
  int Fill(const ConsoleWindow& area, ConsoleCell cell) override {
    if (!Inside(area)) return Refused("Fill");
    for (int row = area.Y1; row <= area.Y2; ++row) {
      for (int column = area.X1; column <= area.X2; ++column) At(column, row) = cell;
    }
    return fail_code;
  }
  int ScrollUp(const ConsoleWindow& area, ConsoleCell fill) override {
    if (!Inside(area)) return Refused("ScrollUp");
    for (int row = area.Y1; row < area.Y2; ++row) {
      for (int column = area.X1; column <= area.X2; ++column) At(column, row) = At(column, row + 1);
    }
    for (int column = area.X1; column <= area.X2; ++column) At(column, area.Y2) = fill;
    return fail_code;
  }
  int SetCursor(int column, int row) override {
    if (!Inside(column, row)) return Refused("SetCursor");
    cursor_column = column;
    cursor_row = row;
    return fail_code;
  }
  // From the top row down; below the bottom row the grid scrolls, its top
  // row going to the history.
  int PutLine(const ConsoleCell* cells, int count) override {
    if (count < 0 || count > columns_) return Refused("PutLine");
    for (int column = 1; column <= columns_; ++column) {
      At(column, line_row) = column <= count ? cells[column - 1] : ConsoleCell{};
    }
    if (line_row < rows_) {
      ++line_row;
    } else {
      history.push_back(RowText(1));
      for (int row = 1; row < rows_; ++row) {
        for (int column = 1; column <= columns_; ++column) At(column, row) = At(column, row + 1);
      }
      for (int column = 1; column <= columns_; ++column) At(column, rows_) = ConsoleCell{};
    }
    return fail_code;
  }
  void Restore(int row) override { restored_rows.push_back(row); }

  int Columns() const override { return columns_; }
  int Rows() const override { return rows_; }
  ConsoleCell Cell(int column, int row) const { return At(column, row); }
  std::string RowText(int row) const {
    std::string text;
    for (int column = 1; column <= columns_; ++column) text += static_cast<char>(At(column, row).Char);
    return text;
  }

  // The first cell where the surface does not show the model, within the
  // part of the model it has room for; empty when none.
  std::string Difference(const Console& console) const {
    for (int row = 1; row <= std::min(rows_, console.Rows()); ++row) {
      for (int column = 1; column <= std::min(columns_, console.Columns()); ++column) {
        const ConsoleCell m = console.Cell(column, row);
        const ConsoleCell s = At(column, row);
        if (m != s) {
          return "cell " + std::to_string(column) + "," + std::to_string(row) + ": model " +
                 std::to_string(m.Char) + "/" + std::to_string(m.Attribute) + ", surface " +
                 std::to_string(s.Char) + "/" + std::to_string(s.Attribute);
        }
      }
    }
    return "";
  }

  int fail_code = 0;  // what every drawing operation returns
  int cursor_column = 0;
  int cursor_row = 0;
  std::vector<int> restored_rows;  // the rows Restore was given, in order
  int line_row = 1;                 // where the next PutLine goes
  std::vector<std::string> history;  // the rows lines scrolled out, oldest first
  std::string refused;             // the first operation outside the surface

 private:
  bool Inside(int column, int row) const {
    return column >= 1 && column <= columns_ && row >= 1 && row <= rows_;
  }
  bool Inside(const ConsoleWindow& a) const {
    return a.X1 <= a.X2 && a.Y1 <= a.Y2 && Inside(a.X1, a.Y1) && Inside(a.X2, a.Y2);
  }
  int Refused(const char* what) {
    if (refused.empty()) refused = what;
    return 87;
  }
  ConsoleCell& At(int column, int row) {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  }
  const ConsoleCell& At(int column, int row) const {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  }

  int columns_, rows_;
  std::vector<ConsoleCell> cells_;
};

}  // namespace qdl::testing
