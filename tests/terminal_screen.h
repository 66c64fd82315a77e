// A terminal for tests, as the console drives it (terminal_sink.h): the
// bytes it was fed shown as a grid of cells, to be compared with the
// console model.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"

namespace qdl::testing {

// A terminal as the console drives it: cursor position, erase display, SGR
// colours, a scroll region, back colour erase and autowrap at the right
// edge (which the console must never rely on). Anything else, and any raw
// control byte, is a failure.
class TerminalScreen {
 public:
  TerminalScreen(int columns, int rows)
      : columns_(columns), rows_(rows), bottom_(rows),
        cells_(static_cast<std::size_t>(columns * rows), Cell{U'X', 0x4F}) {}

  void Feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<std::uint8_t>(bytes[i]);
      if (b == 0x1B) {
        i = Sequence(bytes, i + 1);
      } else if (b == '\n') {
        LineFeed();
        ++i;
      } else if (b < 0x20 || b == 0x7F) {
        ADD_FAILURE() << "raw control byte " << int{b};
        ++i;
      } else {
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = static_cast<char32_t>(length == 1 ? b : b & (0x7F >> length));
        for (int k = 1; k < length; ++k) {
          c = (c << 6) | (static_cast<std::uint8_t>(bytes[i + static_cast<std::size_t>(k)]) & 0x3F);
        }
        Print(c);
        i += static_cast<std::size_t>(length);
      }
    }
  }

  // The row's characters as UTF-8, blanks at the end dropped.
  std::string Row(int row) const {
    std::string text;
    for (int column = 1; column <= columns_; ++column) AppendUtf8(text, At(column, row).c);
    return text.erase(text.find_last_not_of(' ') + 1);
  }

  // The first cell where the terminal does not look like the model, within
  // the part of the model the terminal has room for; empty when none.
  std::string Difference(const Console& console) const {
    for (int row = 1; row <= std::min(rows_, console.Rows()); ++row) {
      for (int column = 1; column <= std::min(columns_, console.Columns()); ++column) {
        const ConsoleCell m = console.Cell(column, row);
        const Cell& t = At(column, row);
        const char32_t glyph = Cp437ToUnicode(m.Char);
        // A blank shows only its background.
        const int mask = glyph == U' ' ? 0x70 : 0x7F;
        if (glyph != t.c || (m.Attribute & mask) != (t.attribute & mask)) {
          return "cell " + std::to_string(column) + "," + std::to_string(row) + ": model " +
                 std::to_string(m.Char) + "/" + std::to_string(m.Attribute) + ", terminal " +
                 std::to_string(static_cast<int>(t.c)) + "/" + std::to_string(t.attribute);
        }
      }
    }
    return "";
  }

 private:
  struct Cell {
    char32_t c;
    std::uint8_t attribute;
  };
  Cell& At(int column, int row) {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  }
  const Cell& At(int column, int row) const {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  }
  Cell Erased() const { return Cell{U' ', static_cast<std::uint8_t>((attribute_ & 0x70) | 7)}; }

  std::size_t Sequence(std::string_view bytes, std::size_t i) {
    if (i >= bytes.size() || bytes[i] != '[') {
      ADD_FAILURE() << "ESC not starting a control sequence";
      return i;
    }
    std::vector<int> p;
    bool digits = false;
    int n = 0;
    for (++i; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c >= '0' && c <= '9') {
        n = n * 10 + (c - '0');
        digits = true;
      } else if (c == ';') {
        p.push_back(n);
        n = 0;
      } else {
        break;
      }
    }
    if (digits || !p.empty()) p.push_back(n);
    if (i >= bytes.size()) {
      ADD_FAILURE() << "control sequence cut off";
      return i;
    }
    const auto param = [&](std::size_t k) { return k < p.size() && p[k] > 0 ? p[k] : 1; };
    switch (bytes[i]) {
      case 'H':
        y_ = std::min(param(0), rows_);
        x_ = std::min(param(1), columns_);
        wrap_ = false;
        break;
      case 'J':
        EXPECT_EQ(p, std::vector<int>{2});
        std::fill(cells_.begin(), cells_.end(), Erased());
        break;
      case 'm':
        for (const int v : p) Sgr(v);
        break;
      case 'r':
        top_ = p.empty() ? 1 : p[0];
        bottom_ = p.empty() ? rows_ : p[1];
        EXPECT_TRUE(top_ >= 1 && top_ < bottom_ && bottom_ <= rows_)
            << "scroll region " << top_ << ";" << bottom_ << " on " << rows_ << " rows";
        x_ = y_ = 1;
        wrap_ = false;
        break;
      default:
        ADD_FAILURE() << "unexpected control sequence ending " << bytes[i];
    }
    return i + 1;
  }

  void Sgr(int v) {
    static constexpr int kCgaOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (v == 0) {
      attribute_ = 7;
    } else if (v >= 30 && v <= 37) {
      attribute_ = static_cast<std::uint8_t>((attribute_ & 0x70) | kCgaOfAnsi[v - 30]);
    } else if (v >= 90 && v <= 97) {
      attribute_ = static_cast<std::uint8_t>((attribute_ & 0x70) | 8 | kCgaOfAnsi[v - 90]);
    } else if (v >= 40 && v <= 47) {
      attribute_ = static_cast<std::uint8_t>((attribute_ & 0x0F) | kCgaOfAnsi[v - 40] << 4);
    } else {
      ADD_FAILURE() << "unexpected SGR " << v;
    }
  }

  void LineFeed() {
    if (y_ == bottom_) {
      for (int row = top_; row < bottom_; ++row) {
        for (int column = 1; column <= columns_; ++column) At(column, row) = At(column, row + 1);
      }
      for (int column = 1; column <= columns_; ++column) At(column, bottom_) = Erased();
    } else if (y_ < rows_) {
      ++y_;
    }
  }

  void Print(char32_t c) {
    if (wrap_) {
      x_ = 1;
      LineFeed();
      wrap_ = false;
    }
    At(x_, y_) = Cell{c, attribute_};
    if (x_ == columns_) {
      wrap_ = true;
    } else {
      ++x_;
    }
  }

  int columns_, rows_;
  int x_ = 1, y_ = 1;
  bool wrap_ = false;
  int top_ = 1, bottom_;
  std::uint8_t attribute_ = 7;
  std::vector<Cell> cells_;
};

}  // namespace qdl::testing
