// What the console tests share: lines to write, a window's text, and a
// random program of console operations to drive a sink with.
#pragma once

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"

namespace qdl::testing {

inline std::string LineText(int n) { return "Line " + std::to_string(n); }

inline std::string Padded(std::string text, int width) {
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

inline std::string WindowText(const Console& console, int row) {
  const ConsoleWindow w = console.Window();
  return console.RowText(row).substr(static_cast<std::size_t>(w.X1 - 1),
                                     static_cast<std::size_t>(w.X2 - w.X1 + 1));
}

// One operation of a program on the console, chosen at random; returns
// what it was. A status line is shown and cleared again in one step.
inline std::string RandomStep(Console& console, std::mt19937& random, bool first) {
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const int kind = first ? 0 : below(100);
  const auto length = [&] {
    return static_cast<std::size_t>(below(3) == 0 ? below(3 * console.Columns() + 2) : below(12));
  };
  if (kind < 52) {
    std::string text(length(), ' ');
    for (char& c : text) c = static_cast<char>(below(4) == 0 ? below(256) : 'a' + below(26));
    console.WriteLine(text);
    return "WriteLine " + std::to_string(text.size());
  }
  if (kind < 62) {
    std::vector<ConsoleCell> cells(length());
    for (ConsoleCell& cell : cells) {
      cell = ConsoleCell{static_cast<std::uint8_t>(below(256)), static_cast<std::uint8_t>(below(256))};
    }
    console.WriteCells(cells.data(), cells.size());
    return "WriteCells " + std::to_string(cells.size());
  }
  if (kind < 74) {
    const int w = console.Columns(), h = console.Rows();
    int r[4];
    if (below(2) == 0) {  // as wide as the screen
      r[0] = 1, r[2] = w, r[1] = 1 + below(h), r[3] = r[1] + below(h - r[1] + 1);
    } else {
      for (int k = 0; k < 4; ++k) r[k] = below((k % 2 == 0 ? w : h) + 2);
      if (r[0] > r[2]) std::swap(r[0], r[2]);
      if (r[1] > r[3]) std::swap(r[1], r[3]);
    }
    console.SetWindow(r[0], r[1], r[2], r[3]);
    return "SetWindow " + std::to_string(r[0]) + "," + std::to_string(r[1]) + "," +
           std::to_string(r[2]) + "," + std::to_string(r[3]);
  }
  if (kind < 81) {
    console.ClearScreen();
    return "ClearScreen";
  }
  if (kind < 87) {
    console.SetTextColour(below(16));
    return "SetTextColour";
  }
  if (kind < 93) {
    console.SetTextAttribute(static_cast<std::uint8_t>(below(256)));
    return "SetTextAttribute";
  }
  if (kind < 97) {
    console.ShowStatus("\xFE " + std::string(length(), 's'));
    console.ClearStatus();
    return "ShowStatus, ClearStatus";
  }
  const int mode = below(2) == 0 ? 3 : kModeOtherShape;
  console.SetTextMode(mode);
  return mode == 3 ? "SetTextMode 3" : "SetTextMode other";
}

// Terminals and consoles of several sizes (columns, rows) that show the
// screen, the model larger than some of them.
inline constexpr std::pair<int, int> kRandomShapes[] = {
    {80, 25}, {120, 40}, {80, 24}, {50, 12}, {1, 1}, {300, 60},
};

}  // namespace qdl::testing
