/*
 * Checks the console on three sides: the cells its model keeps, the exact bytes it writes, and
 * whether a screen fed by those bytes ends up looking like the model. A platform double collects
 * the output and counts the writes. Short scenarios compare byte strings. For the longer ones
 * TerminalScreen interprets the bytes into a grid of its own and reports the first cell that
 * differs, while a surface double takes the cells directly. Bytes are fed in order and usually
 * cleared after each feed, since the screen keeps its cursor, colours and scroll region between
 * feeds. The random tests at the end share one step generator and compare after each step.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "fake_surface.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/failure.h"

namespace qdl {
namespace {

// Counts calls apart from bytes, so a test can tell one gathered write from several small ones
// with the same content, and can see that an operation wrote nothing.
class CountingPlatform : public FakePlatform {
 public:
  // The count goes up before the base class runs, so an attempt counts whatever code it returns.
  int WriteOutput(std::string_view bytes) override {
    ++writes;
    return FakePlatform::WriteOutput(bytes);
  }
  int writes = 0;
};

// GoogleTest builds a new fixture for each test, so the output and the write count start afresh.
// The console behind TheConsole is not part of it and outlives a test.
class ConsoleTest : public ::testing::Test {
 protected:
  CountingPlatform fake;
  // Declared after fake on purpose: members are destroyed in reverse order, so the scope that
  // holds its address goes first.
  ScopedPlatform scope{&fake};
};

// Interactive and PlainCp437 are left at their defaults; the tests rely on this shape showing no
// status line and writing UTF-8 with a bare LF.
constexpr ConsoleShape kPlain{false, 80, 25};
// Without a Surface the console takes the ECMA-48 path, which is what TerminalScreen can read.
constexpr ConsoleShape kTerminal{true, 80, 25};

std::string LineText(int n) { return "Line " + std::to_string(n); }

// Fills with blanks and also cuts: a text longer than width loses its end. width must not be
// negative, as it is cast to an unsigned size.
std::string Padded(std::string text, int width) {
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

// RowText gives one byte for each cell, so columns turn straight into offsets: a window from
// column 5 to 14 is 10 bytes from offset 4.
std::string WindowText(const Console& console, int row) {
  const ConsoleWindow w = console.Window();
  return console.RowText(row).substr(static_cast<std::size_t>(w.X1 - 1),
                                     static_cast<std::size_t>(w.X2 - w.X1 + 1));
}

// A terminal as the console drives it: cursor position, erase display, SGR
// colours, a scroll region, back colour erase and autowrap at the right
// edge (which the console must never rely on). Anything else, and any raw
// control byte, is a failure.
class TerminalScreen {
 public:
  // The cells start as white-on-red X rather than blanks, so a cell the console forgets to draw
  // shows up as a difference instead of passing for a cleared one.
  TerminalScreen(int columns, int rows)
      : columns_(columns), rows_(rows), bottom_(rows),
        cells_(static_cast<std::size_t>(columns * rows), Cell{U'X', 0x4F}) {}

  // Cursor, colours and region carry over to the next call, but a half-read sequence or character
  // does not: each call must be given whole sequences and whole UTF-8 characters.
  void Feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      // char may be signed; without the cast a byte from 0x80 up would be negative and land in the
      // control-byte branch.
      const auto b = static_cast<std::uint8_t>(bytes[i]);
      if (b == 0x1B) {
        i = Sequence(bytes, i + 1);
      } else if (b == '\n') {
        LineFeed();
        ++i;
      } else if (b < 0x20 || b == 0x7F) {
        // Carriage return ends here too: on a terminal the console has to place the cursor by
        // sequence, and control bytes in a text must already have become glyphs.
        ADD_FAILURE() << "raw control byte " << int{b};
        ++i;
      } else {
        // The lead byte gives the length and 0x7F >> length keeps its payload bits. For E2 86 90
        // the length is 3 and the mask 0x0F, so c runs 2, 0x86, 0x2190.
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
    // On a row of blanks the search returns npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    return text.erase(text.find_last_not_of(' ') + 1);
  }

  // The first cell where the terminal does not look like the model, within
  // the part of the model the terminal has room for; empty when none.
  std::string Difference(const Console& console) const {
    // Only the area both have is compared. After SetTextMode(3) on a 120 by 40 terminal that is 80
    // by 25; on a 50 by 12 terminal the model's other rows and columns go unchecked.
    for (int row = 1; row <= std::min(rows_, console.Rows()); ++row) {
      for (int column = 1; column <= std::min(columns_, console.Columns()); ++column) {
        const ConsoleCell m = console.Cell(column, row);
        const Cell& t = At(column, row);
        // Comparing glyphs rather than bytes lets two bytes that are shown alike count as equal,
        // such as 0 and the space.
        const char32_t glyph = Cp437ToUnicode(m.Char);
        // A blank shows only its background.
        const int mask = glyph == U' ' ? 0x70 : 0x7F;
        // Neither mask has bit 7, as the console does not show blink. A model cell cleared in 0x1E
        // and a terminal cell erased to 0x17 are equal under 0x70, while any other glyph must also
        // agree in its foreground.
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
  // The colours are kept as a CGA attribute byte, not as SGR numbers, so they can be compared with
  // the model's directly.
  struct Cell {
    char32_t c;
    std::uint8_t attribute;
  };
  // From 1-based positions to a row-by-row index: on 80 columns, column 1 of row 2 is index 80.
  // The range is not checked here; callers stay within the grid.
  Cell& At(int column, int row) {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  }
  const Cell& At(int column, int row) const {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  }
  // Back colour erase: the background in force stays and the foreground becomes 7, so 0x1E erases
  // to 0x17. A console that clears before it sets its colours therefore shows the wrong
  // background.
  Cell Erased() const { return Cell{U' ', static_cast<std::uint8_t>((attribute_ & 0x70) | 7)}; }

  // i is the position just after ESC; the result is the position at which Feed goes on. It lies
  // past the ESC even on a failure, so Feed cannot loop on the same byte.
  std::size_t Sequence(std::string_view bytes, std::size_t i) {
    if (i >= bytes.size() || bytes[i] != '[') {
      ADD_FAILURE() << "ESC not starting a control sequence";
      return i;
    }
    std::vector<int> p;
    // Tells an empty parameter list from one that holds a number, since n is 0 in both cases at
    // first.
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
    // The last number has no semicolon after it and is added here: 24;25r gives 24 and 25, while a
    // bare r leaves the list empty.
    if (digits || !p.empty()) p.push_back(n);
    if (i >= bytes.size()) {
      ADD_FAILURE() << "control sequence cut off";
      return i;
    }
    // A missing or zero parameter counts as 1, so a bare H goes to the top left.
    const auto param = [&](std::size_t k) { return k < p.size() && p[k] > 0 ? p[k] : 1; };
    switch (bytes[i]) {
      // The row comes first, then the column. Positions beyond the edge are held at it, and a move
      // cancels a pending wrap.
      case 'H':
        y_ = std::min(param(0), rows_);
        x_ = std::min(param(1), columns_);
        wrap_ = false;
        break;
      // Only the erase of the whole display is accepted. The cursor stays where it is.
      case 'J':
        EXPECT_EQ(p, std::vector<int>{2});
        std::fill(cells_.begin(), cells_.end(), Erased());
        break;
      // Parameters apply from left to right, so in 0;93;44 the reset comes before the colours and
      // does not undo them.
      case 'm':
        for (const int v : p) Sgr(v);
        break;
      // No parameters restore the whole screen as the region; otherwise both rows must be given.
      case 'r':
        top_ = p.empty() ? 1 : p[0];
        bottom_ = p.empty() ? rows_ : p[1];
        // A region needs at least two rows, so the console must redraw a one-row window instead of
        // setting a region for it.
        EXPECT_TRUE(top_ >= 1 && top_ < bottom_ && bottom_ <= rows_)
            << "scroll region " << top_ << ";" << bottom_ << " on " << rows_ << " rows";
        // Setting the region sends the cursor home, which is why the console has to place the
        // cursor again before the line feed that scrolls.
        x_ = y_ = 1;
        wrap_ = false;
        break;
      default:
        ADD_FAILURE() << "unexpected control sequence ending " << bytes[i];
    }
    return i + 1;
  }

  void Sgr(int v) {
    // Swaps 1 with 4 and 3 with 6 and leaves the rest, so it is its own inverse and holds the same
    // values as the console's table for the opposite direction.
    static constexpr int kCgaOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (v == 0) {
      attribute_ = 7;
    } else if (v >= 30 && v <= 37) {
      // The mask drops bit 3 as well, so a normal colour after a bright one does not stay bright.
      attribute_ = static_cast<std::uint8_t>((attribute_ & 0x70) | kCgaOfAnsi[v - 30]);
    } else if (v >= 90 && v <= 97) {
      // Bright colours set bit 3: 93 gives 8 | 6, foreground 14.
      attribute_ = static_cast<std::uint8_t>((attribute_ & 0x70) | 8 | kCgaOfAnsi[v - 90]);
    } else if (v >= 40 && v <= 47) {
      // The shift binds tighter than the or: 44 gives 1 << 4, so 0;93;44 ends as 0x1E.
      attribute_ = static_cast<std::uint8_t>((attribute_ & 0x0F) | kCgaOfAnsi[v - 40] << 4);
    } else {
      ADD_FAILURE() << "unexpected SGR " << v;
    }
  }

  // Scrolls only on the region's bottom row. Elsewhere the cursor goes down one row, or stays put
  // on the screen's last row below a region. The column is kept, so a line feed alone does not
  // return to the left edge.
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

  // The wrap is delayed: a character in the last column leaves the cursor there, and only the next
  // character moves to a new row. A cursor position sent in between cancels it.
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
  // The scroll region, 1-based and inclusive; the constructor sets bottom_ to the last row.
  int top_ = 1, bottom_;
  std::uint8_t attribute_ = 7;
  std::vector<Cell> cells_;
};

// ---------------------------------------------------------------- the model

TEST_F(ConsoleTest, ShapeFromOutput) {
  // The reported size counts only for a terminal. A side below 1 falls back to 80 or 25, and one
  // above 255 is cut to 255. One row less than 25 is already another mode.
  struct Case {
    ConsoleShape shape;
    int columns, rows, mode;
  } cases[] = {
      {{false, 132, 50}, 80, 25, kModeColour80},  // a pipe or a file
      {{true, 80, 25}, 80, 25, kModeColour80},
      {{true, 120, 40}, 120, 40, kModeOtherShape},
      {{true, 80, 24}, 80, 24, kModeOtherShape},
      {{true, 0, 0}, 80, 25, kModeColour80},  // size not known
      {{true, 400, 300}, 255, 255, kModeOtherShape},
  };
  for (const Case& c : cases) {
    const Console console(c.shape);
    SCOPED_TRACE(std::to_string(c.shape.Columns) + "x" + std::to_string(c.shape.Rows));
    EXPECT_EQ(console.Columns(), c.columns);
    EXPECT_EQ(console.Rows(), c.rows);
    EXPECT_EQ(console.CurrentTextMode(), c.mode);
    EXPECT_EQ(console.Window().X2, c.columns);
    EXPECT_EQ(console.Window().Y2, c.rows);
    // Column and row packed into one number: column 1, row 1 is 101.
    EXPECT_EQ(console.CursorColumn() * 100 + console.CursorRow(), 101);
    EXPECT_EQ(console.TextAttribute(), 7);
  }
  // Building a console draws nothing; the screen is left alone until the first output.
  EXPECT_EQ(fake.writes, 0);
}

TEST_F(ConsoleTest, SetWindowRefusesBadRectangles) {
  struct Case {
    int x1, y1, x2, y2;
    bool accepted;
  } cases[] = {
      {11, 5, 10, 20, false},  // x1 > x2
      {1, 21, 80, 20, false},  // y1 > y2
      {1, 5, 81, 25, false},   // wider than the screen
      {1, 5, 80, 26, false},   // taller than the screen
      {0, 5, 80, 25, false},
      {1, 0, 80, 25, false},
      {1, 1, 80, 25, true},
      {1, 5, 80, 25, true},
      {80, 25, 80, 25, true},
      {30, 7, 30, 9, true},
  };
  for (const Case& c : cases) {
    Console console(kPlain);
    console.SetWindow(3, 2, 60, 20);
    // Moves the cursor to row 3, away from the window's top left, so a refused call that still
    // reset the cursor would be noticed.
    console.WriteLine("x");
    console.SetWindow(c.x1, c.y1, c.x2, c.y2);
    const ConsoleWindow w = console.Window();
    SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + "," +
                 std::to_string(c.x2) + "," + std::to_string(c.y2));
    if (c.accepted) {
      EXPECT_EQ(std::vector<int>({w.X1, w.Y1, w.X2, w.Y2}), std::vector<int>({c.x1, c.y1, c.x2, c.y2}));
      EXPECT_EQ(console.CursorColumn(), c.x1);
      EXPECT_EQ(console.CursorRow(), c.y1);
    } else {
      EXPECT_EQ(std::vector<int>({w.X1, w.Y1, w.X2, w.Y2}), std::vector<int>({3, 2, 60, 20}));
      EXPECT_EQ(console.CursorColumn(), 3);
      EXPECT_EQ(console.CursorRow(), 3);
    }
  }
}

// A header over the whole screen, then lines scrolling in a window: cells
// outside the window keep what they had; the window holds the last lines
// above its freshly cleared bottom row; clearing clears the window only.
TEST_F(ConsoleTest, ScrollsInsideTheWindowOnly) {
  // One window as wide as the screen, which scrolls by region; one narrower, which is redrawn; the
  // whole screen; and a single row, where scrolling only clears.
  const ConsoleWindow windows[] = {{1, 6, 80, 24}, {11, 6, 70, 24}, {1, 1, 80, 25}, {20, 3, 40, 3}};
  for (const ConsoleShape shape : {kPlain, kTerminal}) {
    for (const ConsoleWindow& w : windows) {
      SCOPED_TRACE(std::to_string(w.X1) + "," + std::to_string(w.Y1) + "," + std::to_string(w.X2) +
                   "," + std::to_string(w.Y2) + (shape.Terminal ? " terminal" : " plain"));
      fake.output.clear();
      TerminalScreen screen(80, 25);
      Console console(shape);
      // The header's attribute differs from both used later in the window, so a clear that strays
      // outside shows in the colours even where the characters are blank.
      console.SetTextAttribute(0x1E);
      console.ClearScreen();
      for (int n = 1; n <= 4; ++n) console.WriteLine("Header " + std::to_string(n));
      std::vector<ConsoleCell> before;
      for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) before.push_back(console.Cell(column, row));
      }
      // ASSERT_TRUE returns from this lambda only; the test goes on after a mismatch.
      const auto expect_outside_kept = [&] {
        for (int row = 1; row <= 25; ++row) {
          for (int column = 1; column <= 80; ++column) {
            if (column >= w.X1 && column <= w.X2 && row >= w.Y1 && row <= w.Y2) continue;
            const ConsoleCell was = before[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
            const ConsoleCell is = console.Cell(column, row);
            ASSERT_TRUE(was.Char == is.Char && was.Attribute == is.Attribute)
                << "cell " << column << "," << row;
          }
        }
      };

      console.SetWindow(w.X1, w.Y1, w.X2, w.Y2);
      console.SetTextAttribute(0x07);
      // More lines than the tallest window has rows, so each window has to scroll.
      for (int n = 1; n <= 30; ++n) console.WriteLine(LineText(n));
      expect_outside_kept();
      const int width = w.X2 - w.X1 + 1;
      for (int row = w.Y1; row < w.Y2; ++row) {
        EXPECT_EQ(WindowText(console, row), Padded(LineText(30 - (w.Y2 - 1 - row)), width));
      }
      EXPECT_EQ(WindowText(console, w.Y2), Padded("", width));
      EXPECT_EQ(console.Cell(w.X1, w.Y2).Attribute, 0x07);
      EXPECT_EQ(console.CursorRow(), w.Y2);
      EXPECT_EQ(console.CursorColumn(), w.X1);

      console.SetTextAttribute(0x2A);
      console.ClearScreen();
      expect_outside_kept();
      for (int row = w.Y1; row <= w.Y2; ++row) {
        EXPECT_EQ(WindowText(console, row), Padded("", width));
        // Looks at the right edge, so a clear that stops one column short fails.
        EXPECT_EQ(console.Cell(w.X2, row).Attribute, 0x2A);
      }
      EXPECT_EQ(console.CursorColumn() * 100 + console.CursorRow(), w.X1 * 100 + w.Y1);

      if (shape.Terminal) {
        // Everything since the console was made is played at once, so this covers the header, the
        // scrolling and the final clear together.
        screen.Feed(fake.output);
        EXPECT_EQ(screen.Difference(console), "");
      }
    }
  }
}

TEST_F(ConsoleTest, WrapsLongLinesAtTheWindowEdge) {
  struct Case {
    std::string text;
    std::vector<std::string> rows;  // the window's rows 1 to 3 after the line
    // The first line takes row 2, so the text starts on row 3. Its 22 characters in the last case
    // fill rows 3 to 5 and leave the cursor on row 6, the window's last, without a scroll.
    int cursor_row;
  } cases[] = {
      {"", {"", "", ""}, 4},
      {"0123456789", {"0123456789", "", ""}, 4},  // exactly the width: one row
      {"0123456789A", {"0123456789", "A", ""}, 5},
      {"0123456789abcdefghijXY", {"0123456789", "abcdefghij", "XY"}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Console console(kPlain);
    console.SetWindow(5, 2, 14, 6);
    console.WriteLine("first");
    console.WriteLine(c.text);
    EXPECT_EQ(WindowText(console, 2), Padded("first", 10));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(WindowText(console, 3 + i), Padded(c.rows[i], 10));
    EXPECT_EQ(console.CursorRow(), c.cursor_row);
    EXPECT_EQ(console.CursorColumn(), 5);
  }

  // A line wrapping on the bottom row scrolls as it goes.
  Console console(kPlain);
  // Only two rows: the long line scrolls twice while wrapping and once more at its end. That
  // pushes out the first line, the digits and the letters in turn, leaving XY above a blank row.
  console.SetWindow(5, 2, 14, 3);
  console.WriteLine("first");
  console.WriteLine("0123456789abcdefghijXY");
  EXPECT_EQ(WindowText(console, 2), Padded("XY", 10));
  EXPECT_EQ(WindowText(console, 3), Padded("", 10));
}

TEST_F(ConsoleTest, SetTextColourKeepsTheBackgroundAndClearsBlink) {
  // The result is the old value & 0x70 with the colour in the low bits: 0x9E with colour 1 keeps
  // 0x10 and gives 0x11.
  struct Case {
    std::uint8_t before;
    int colour;
    std::uint8_t after;
  } cases[] = {{0x07, 0, 0x00}, {0x9E, 1, 0x11}, {0x47, 14, 0x4E}, {0xF0, 15, 0x7F}};
  for (const Case& c : cases) {
    Console console(kPlain);
    console.SetTextAttribute(c.before);
    console.SetTextColour(c.colour);
    EXPECT_EQ(console.TextAttribute(), c.after) << int{c.before} << " " << c.colour;
    console.WriteLine("A");
    EXPECT_EQ(console.Cell(1, 1).Attribute, c.after);
  }
}

TEST_F(ConsoleTest, SetTextModeMakesTheColourScreen) {
  // 2, 3 and 7 all rebuild the 80 by 25 screen; the other two codes must leave shape, text and
  // window as they were.
  for (const int code : {2, 3, 7, 1, kModeOtherShape}) {
    SCOPED_TRACE(code);
    Console console({true, 120, 40});
    console.SetTextAttribute(0x1E);
    console.WriteLine("old");
    console.SetWindow(10, 10, 100, 30);
    console.SetTextMode(code);
    if (code == 1 || code == kModeOtherShape) {
      EXPECT_EQ(console.Columns(), 120);
      EXPECT_EQ(console.RowText(1).substr(0, 3), "old");
      EXPECT_EQ(console.Window().X1, 10);
      continue;
    }
    EXPECT_EQ(console.CurrentTextMode(), kModeColour80);
    EXPECT_EQ(console.Columns() * 100 + console.Rows(), 8025);
    EXPECT_EQ(console.TextAttribute(), 7);
    const ConsoleWindow w = console.Window();
    EXPECT_EQ(std::vector<int>({w.X1, w.Y1, w.X2, w.Y2}), std::vector<int>({1, 1, 80, 25}));
    EXPECT_EQ(console.CursorColumn() * 100 + console.CursorRow(), 101);
    EXPECT_EQ(console.RowText(1), Padded("", 80));
    EXPECT_EQ(console.Cell(80, 25).Attribute, 7);
  }
}

TEST_F(ConsoleTest, FunctionsUseTheRunsConsole) {
  fake.shape = {true, 100, 30};
  // Reads the platform's report at this moment, so the shape is set first. It also replaces a
  // console of the run that an earlier test may have made.
  InitConsole();
  EXPECT_EQ(CurrentTextMode(), kModeOtherShape);
  SetTextMode(kModeColour80);
  SetTextColour(12);
  EXPECT_EQ(TextAttribute(), 0x0C);
  WriteLine("x");
  EXPECT_EQ(TheConsole().RowText(1)[0], 'x');
  EXPECT_EQ(TheConsole().Columns(), 80);
  EXPECT_TRUE(TheConsole().Terminal());
}

// --------------------------------------------------------------- the output

TEST_F(ConsoleTest, PlainOutputIsTheTextAndLineFeedOnly) {
  Console console(kPlain);
  console.SetTextMode(3);
  console.ClearScreen();
  console.SetWindow(1, 5, 80, 25);
  console.SetTextColour(12);
  console.SetTextAttribute(0x1F);
  // Mode, clearing, window and colours change only the model when the output is plain.
  EXPECT_EQ(fake.writes, 0);

  // Longer than the window is wide: the model wraps it, but the plain output must keep it as one
  // line.
  const std::string long_line(100, 'w');
  // The NUL is appended as a string of its own because a conversion from a literal would stop at
  // it. The LF and CR inside the text must come out as glyphs, not as line ends.
  console.WriteLine(std::string("A\x1b[2J\x01\x7f\xfe\n\r", 10) + std::string(1, '\0') + "z");
  console.WriteLine("");
  console.WriteLine(long_line);
  for (int n = 1; n <= 40; ++n) console.WriteLine(LineText(n));
  console.Restore();
  std::string expected =
      "A\xe2\x86\x90[2J\xe2\x98\xba\xe2\x8c\x82\xe2\x96\xa0\xe2\x97\x99\xe2\x99\xaa z\n"
      "\n" + long_line + "\n";
  for (int n = 1; n <= 40; ++n) expected += LineText(n) + "\n";
  EXPECT_EQ(fake.output, expected);
  EXPECT_EQ(fake.output.find('\x1b'), std::string::npos);
  // One write for each line, 3 + 40; Restore adds none on plain output.
  EXPECT_EQ(fake.writes, 43);
  EXPECT_EQ(fake.restore_row, 0);
}

// Windows: the same lines as their code-page-437 bytes, each ending CR LF;
// the model is the same either way.
TEST_F(ConsoleTest, PlainCp437OutputIsTheBytesAndCrLf) {
  ConsoleShape shape = kPlain;
  shape.PlainCp437 = true;
  Console console(shape);
  console.SetWindow(1, 5, 80, 6);
  // The length is given because the literal contains a NUL, at which a plain conversion would end.
  const std::string odd("A\x1b[2J\x01\x7f\xfe\n\r\0z", 12);
  // The window has two rows, so the empty line already scrolls. The 100 characters then scroll
  // once when they wrap and once at the line end, which leaves their last 20 on row 5.
  for (const std::string& line : {odd, std::string(), std::string(100, 'w')}) console.WriteLine(line);
  console.Restore();
  EXPECT_EQ(fake.output, odd + "\r\n\r\n" + std::string(100, 'w') + "\r\n");
  // The long line took two rows of the window and scrolled it.
  EXPECT_EQ(console.RowText(5), std::string(20, 'w') + std::string(60, ' '));
  EXPECT_EQ(fake.writes, 3);
}

TEST(ConsoleSgr, AttributeSgrMapsCgaColours) {
  // In 0x1E the foreground 14 is bright, 90 + 3, and the background 1 becomes 40 + 4. 0x8C has
  // only the blink bit above its foreground, so its background stays 40.
  struct Case {
    std::uint8_t attribute;
    const char* sgr;
  } cases[] = {
      {0x07, "\x1b[0;37;40m"}, {0x00, "\x1b[0;30;40m"}, {0x1E, "\x1b[0;93;44m"},
      {0x4F, "\x1b[0;97;41m"}, {0x63, "\x1b[0;36;43m"}, {0x25, "\x1b[0;35;42m"},
      {0x78, "\x1b[0;90;47m"}, {0x8C, "\x1b[0;91;40m"}, {0x51, "\x1b[0;34;45m"},
      {0x3A, "\x1b[0;92;46m"},
  };
  for (const Case& c : cases) EXPECT_EQ(AttributeSgr(c.attribute), c.sgr) << int{c.attribute};
}

TEST_F(ConsoleTest, TerminalSequences) {
  // A row freed by a scroll is sent as 80 blanks as well, even though the line feed has already
  // cleared it on the terminal.
  const std::string blank_row(80, ' ');
  // The steps share one console and build on each other. The first line carries no colour because
  // the clear has already sent it, and the second scroll sends no region because the first one set
  // it; a step added or moved changes the bytes of those after it.
  struct Step {
    std::function<void(Console&)> op;
    std::string bytes;
    // The row below the last line written, as told to the platform. It stays at 25 while lines
    // scroll on the bottom row, is not touched by a clear, and returns to 0 with Restore.
    int restore_row;
  } steps[] = {
      {[](Console& c) { c.ClearScreen(); }, "\x1b[0;37;40m\x1b[H\x1b[2J", 0},
      {[](Console& c) { c.WriteLine("Hi"); }, "\x1b[1;1HHi", 2},
      {[](Console& c) { c.SetTextColour(14); }, "", 2},
      // ESC in the text is its glyph, U+2190.
      {[](Console& c) { c.WriteLine("\x1b[31m"); }, "\x1b[2;1H\x1b[0;93;40m\xe2\x86\x90[31m", 3},
      {[](Console& c) { c.SetWindow(71, 3, 80, 25); }, "", 3},
      {[](Console& c) { c.WriteLine("ABCDEFGHIJKL"); }, "\x1b[3;71HABCDEFGHIJ\x1b[4;71HKL", 5},
      {[](Console& c) { c.SetWindow(1, 24, 80, 25); }, "", 5},
      {[](Console& c) { c.WriteLine("a"); }, "\x1b[24;1Ha", 25},
      {[](Console& c) { c.WriteLine("b"); },
       "\x1b[25;1Hb\x1b[24;25r\x1b[25;1H\n\x1b[25;1H" + blank_row, 25},
      {[](Console& c) { c.WriteLine("c"); }, "\x1b[25;1Hc\x1b[25;1H\n\x1b[25;1H" + blank_row, 25},
      {[](Console& c) { c.SetTextAttribute(0x17); c.ClearScreen(); },
       "\x1b[24;1H\x1b[0;37;44m" + blank_row + "\x1b[25;1H" + blank_row, 25},
      {[](Console& c) { c.Restore(); }, "\x1b[r\x1b[0m\x1b[25;1H", 0},
      {[](Console& c) { c.Restore(); }, "", 0},
  };
  Console console(kTerminal);
  TerminalScreen screen(80, 25);
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    // The output keeps growing over the steps, so each one is judged by its own tail.
    const std::size_t from = fake.output.size();
    const int writes = fake.writes;
    steps[i].op(console);
    EXPECT_EQ(fake.output.substr(from), steps[i].bytes);
    // An operation gathers its sequences and sends them in a single write; one without output must
    // not write an empty string.
    EXPECT_EQ(fake.writes - writes, steps[i].bytes.empty() ? 0 : 1);
    EXPECT_EQ(fake.restore_row, steps[i].restore_row);
  }
}

// On a surface the same row is handed to it, and every Restore gives the
// console back its code page and colours, drawn or not (row 0).
TEST_F(ConsoleTest, RestoreLeavesTheTerminalBelowTheLastLine) {
  struct Case {
    ConsoleShape shape;
    int lines;
    const char* bytes;
    // The row passed by each of the two Restore calls. The second is 0 because nothing was drawn
    // in between.
    std::vector<int> surface_rows;
  } cases[] = {
      {kTerminal, 3, "\x1b[r\x1b[0m\x1b[4;1H", {4, 0}},
      {kTerminal, 0, "", {0, 0}},  // nothing written
      {{true, 132, 60}, 40, "\x1b[r\x1b[0m\x1b[25;1H", {25, 0}},
      // The row below is off the terminal.
      {{true, 80, 24}, 40, "\x1b[r\x1b[0m\x1b[24;1H\n", {25, 0}},
      {kPlain, 3, "", {}},
  };
  for (const Case& c : cases) {
    for (const bool on_surface : {false, true}) {
      SCOPED_TRACE(std::to_string(c.shape.Rows) + " rows, " + std::to_string(c.lines) + " lines" +
                   (on_surface ? ", surface" : ""));
      testing::FakeSurface surface(c.shape.Columns, c.shape.Rows);
      ConsoleShape shape = c.shape;
      if (on_surface) shape.Surface = &surface;
      Console console(shape);
      // Makes the model 80 by 25 on terminals of other sizes, so 40 lines leave the cursor on row
      // 25, one below a 24-row terminal. The 80 by 25 shapes skip it, since its clear would count
      // as drawing and spoil the case with no lines.
      if (console.CurrentTextMode() != kModeColour80) console.SetTextMode(3);
      for (int n = 1; n <= c.lines; ++n) console.WriteLine(LineText(n));
      // Drops the bytes of the drawing; only those of the two Restore calls are compared.
      fake.output.clear();
      console.Restore();
      console.Restore();
      EXPECT_EQ(fake.output, on_surface ? "" : c.bytes);
      EXPECT_EQ(surface.restored_rows, on_surface ? c.surface_rows : std::vector<int>{});
      EXPECT_EQ(fake.restore_row, 0);
    }
  }
}

// A write that fails, or a drawing on a surface, ends the run with its code.
TEST_F(ConsoleTest, FailedWriteEndsTheRun) {
  testing::FakeSurface surface(80, 25);
  ConsoleShape on_surface = kTerminal;
  on_surface.Surface = &surface;
  for (const ConsoleShape shape : {kPlain, kTerminal, on_surface}) {
    SCOPED_TRACE(shape.Surface != nullptr ? "surface" : shape.Terminal ? "terminal" : "plain");
    // The doubles serve all three shapes, so the failure set by one round has to be taken back
    // before the next.
    fake.error.clear();
    fake.output_error = 0;
    surface.fail_code = 0;
    Console console(shape);
    // A line that succeeds first, so the failure meets a console that has already drawn.
    console.WriteLine("fine");
    // Both ways out are made to fail; the shape decides which of them the console uses.
    fake.output_error = kBrokenPipe;
    surface.fail_code = kBrokenPipe;
    try {
      console.WriteLine("lost");
      ADD_FAILURE() << "no RunEnd";
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.Code, kBrokenPipe);
    }
    EXPECT_NE(fake.error.find("standard output"), std::string::npos) << fake.error;
    EXPECT_NE(fake.error.find("109"), std::string::npos) << fake.error;
    // The output still fails at this point, so Restore has to swallow the error. A second RunEnd
    // here would hide the first.
    EXPECT_NO_THROW(console.Restore());
    EXPECT_NO_THROW(console.Restore());
  }
}

// A long wait shows one status line over the screen's bottom row; the
// model never holds it, and when the wait ends the row is the model's
// again, with the terminal still in step for what follows.
TEST_F(ConsoleTest, StatusLineCoversTheBottomRowUntilTheWaitEnds) {
  Console console(kTerminal);
  TerminalScreen screen(80, 25);
  console.ClearScreen();
  // Ends at row 24, so the bottom row belongs to no scrolling text while the lines run.
  console.SetWindow(1, 6, 80, 24);
  for (int n = 1; n <= 30; ++n) console.WriteLine(LineText(n));
  // Also moves the cursor to the top left, so the line after the wait goes to row 1.
  console.SetWindow(1, 1, 80, 25);
  const std::string bottom = console.RowText(25);
  const std::string status = "\xFE Waiting for C:\\QDL\\CONFIG.QDL";
  console.ShowStatus(status);
  screen.Feed(fake.output);
  // Cleared after each feed, or the next one would play the same bytes twice.
  fake.output.clear();
  EXPECT_EQ(screen.Row(25), Cp437ToUtf8(status));
  EXPECT_EQ(console.RowText(25), bottom);
  // A second status without a clear in between has to replace the first; one ClearStatus then
  // takes it away, and the next one does nothing.
  console.ShowStatus(status + " 2");
  console.ClearStatus();
  console.ClearStatus();
  // Checks that the console places the cursor and sets its colours again, after the status line
  // has moved the one and perhaps changed the other.
  console.WriteLine("after the wait");
  screen.Feed(fake.output);
  EXPECT_EQ(screen.Difference(console), "");
}

// On a terminal that gets plain lines the status line is the current
// line, cut to the terminal's width and erased at the end; a pipe or a
// file never gets one.
TEST_F(ConsoleTest, StatusLineOnPlainOutput) {
  // 20 columns leave 19 for the status, so the last column stays free and the line cannot wrap.
  // The cut is made on code-page-437 bytes before the conversion, so the three-byte square counts
  // as one: square, blank and 17 digits.
  Console watched(ConsoleShape{false, 20, 10, true});
  watched.ShowStatus("\xFE 1234567890123456789012345");
  watched.ClearStatus();
  EXPECT_EQ(fake.output, "\r\xE2\x96\xA0 12345678901234567\x1b[K\r\x1b[K");
  // A Windows console too small for the screen takes the bytes as they
  // are: spaces blank the rest of the line.
  fake.output.clear();
  Console cp437(ConsoleShape{false, 20, 10, true, true});
  cp437.ShowStatus("\xFE 1234567890123456789012345");
  // Shorter than the text before it: 4 bytes and 15 blanks make up the 19, which wipes the rest of
  // the longer one.
  cp437.ShowStatus("\xFE 12");
  cp437.ClearStatus();
  EXPECT_EQ(fake.output, "\r\xFE 12345678901234567\r\xFE 12" + std::string(15, ' ') + "\r" +
                             std::string(19, ' ') + "\r");
  fake.output.clear();
  Console piped(kPlain);
  piped.ShowStatus("\xFE Waiting");
  piped.ClearStatus();
  piped.WriteLine("x");
  EXPECT_EQ(fake.output, "x\n");
}

// After a stop (Ctrl-Z) the shell has had the terminal: the next output
// draws the whole screen again, scroll window and colours included.
TEST_F(ConsoleTest, ScreenIsDrawnAgainAfterAStop) {
  Console console(kTerminal);
  console.ClearScreen();
  console.WriteLine("header");
  console.SetWindow(1, 6, 80, 24);
  console.SetTextColour(14);
  // More lines than the window's 19 rows, so a scroll region is in force when the stop comes.
  for (int n = 1; n <= 25; ++n) console.WriteLine(LineText(n));
  // The new screen must be rebuilt from what is written after the stop alone.
  fake.output.clear();
  // Makes CheckScreen forget the region, the colours and that the terminal is in step.
  fake.screen_lost = true;
  TerminalScreen after_the_shell(80, 25);  // whatever the shell left
  for (int n = 26; n <= 40; ++n) console.WriteLine(LineText(n));
  after_the_shell.Feed(fake.output);
  EXPECT_EQ(after_the_shell.Difference(console), "");
  // The header lies outside the window and was written before the stop, so it can only have come
  // back from the model.
  EXPECT_EQ(after_the_shell.Row(1), "header");
}

// One operation of a program on the console, chosen at random; returns
// what it was. A status line is shown and cleared again in one step.
std::string RandomStep(Console& console, std::mt19937& random, bool first) {
  // A number from 0 to n - 1; n must be positive. The standard fixes the sequence of mt19937 but
  // not that of its distributions, so the plain remainder gives the same steps with every library.
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // The first step is forced to be a WriteLine, which draws the whole screen. A step that draws
  // nothing would leave the terminal's initial cells to be compared with the model.
  const int kind = first ? 0 : below(100);
  const auto length = [&] {
    // One text in three may be up to 3 * Columns + 1 long and wrap over several rows; the others
    // have at most 11 characters.
    return static_cast<std::size_t>(below(3) == 0 ? below(3 * console.Columns() + 2) : below(12));
  };
  if (kind < 52) {
    std::string text(length(), ' ');
    // About a quarter of the characters may be any byte, control bytes and NUL included.
    for (char& c : text) c = static_cast<char>(below(4) == 0 ? below(256) : 'a' + below(26));
    console.WriteLine(text);
    return "WriteLine " + std::to_string(text.size());
  }
  if (kind < 62) {
    std::vector<ConsoleCell> cells(length());
    for (ConsoleCell& cell : cells) {
      // Braces evaluate from left to right, which keeps the order of the random draws fixed.
      cell = ConsoleCell{static_cast<std::uint8_t>(below(256)), static_cast<std::uint8_t>(below(256))};
    }
    console.WriteCells(cells.data(), cells.size());
    return "WriteCells " + std::to_string(cells.size());
  }
  if (kind < 74) {
    const int w = console.Columns(), h = console.Rows();
    int r[4];
    if (below(2) == 0) {  // as wide as the screen
      // Valid by construction: with h = 25 and a top of 24 the bottom is 24 or 25. Full width
      // matters because only such windows scroll by region.
      r[0] = 1, r[2] = w, r[1] = 1 + below(h), r[3] = r[1] + below(h - r[1] + 1);
    } else {
      // Runs from 0 to one past the edge, so some rectangles fall off the screen and must be
      // refused.
      for (int k = 0; k < 4; ++k) r[k] = below((k % 2 == 0 ? w : h) + 2);
      // Puts the corners in order, so a refusal here comes from the screen's edges alone.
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
    // Cleared within the same step, as the model does not hold the status and a comparison in
    // between would fail.
    console.ShowStatus("\xFE " + std::string(length(), 's'));
    console.ClearStatus();
    return "ShowStatus, ClearStatus";
  }
  const int mode = below(2) == 0 ? 3 : kModeOtherShape;
  console.SetTextMode(mode);
  // The surface test reads these names: a leading Set means that nothing was drawn, except for
  // this mode 3.
  return mode == 3 ? "SetTextMode 3" : "SetTextMode other";
}

// The sizes cover a model larger than the terminal once mode 3 is set, a single cell with no room
// for a status line, and a terminal wider than the model's limit of 255.
const ConsoleShape kRandomShapes[] = {
    {true, 80, 25}, {true, 120, 40}, {true, 80, 24}, {true, 50, 12}, {true, 1, 1}, {true, 300, 60},
};

// Whatever the program does, the terminal shows the model: random
// operations on terminals of several sizes, compared after each one.
TEST_F(ConsoleTest, TerminalAlwaysShowsTheModel) {
  for (const ConsoleShape& shape : kRandomShapes) {
    SCOPED_TRACE(std::to_string(shape.Columns) + "x" + std::to_string(shape.Rows));
    // The seed depends only on the shape, 80025 for 80 by 25, so a failing run repeats exactly.
    std::mt19937 random(static_cast<unsigned>(shape.Columns * 1000 + shape.Rows));
    fake.output.clear();
    Console console(shape);
    TerminalScreen screen(shape.Columns, shape.Rows);
    for (int i = 0; i < 600; ++i) {
      const std::string what = RandomStep(console, random, i == 0);
      screen.Feed(fake.output);
      fake.output.clear();
      // Stops at the first difference, since later ones may only follow from it, and names the
      // step that caused it.
      ASSERT_EQ(screen.Difference(console), "") << "after operation " << i << ": " << what;
    }
  }
}

// The same on a console that takes cells itself: the surface shows the
// model, the cursor stands where the model's does once something is
// drawn, and nothing is written as a stream.
TEST_F(ConsoleTest, SurfaceAlwaysShowsTheModel) {
  for (ConsoleShape shape : kRandomShapes) {
    SCOPED_TRACE(std::to_string(shape.Columns) + "x" + std::to_string(shape.Rows));
    std::mt19937 random(static_cast<unsigned>(shape.Columns * 1000 + shape.Rows));
    // The console keeps only a pointer to the surface, so the surface is declared first and
    // outlives it.
    testing::FakeSurface surface(shape.Columns, shape.Rows);
    shape.Surface = &surface;
    Console console(shape);
    for (int i = 0; i < 600; ++i) {
      const std::string what = RandomStep(console, random, i == 0);
      ASSERT_EQ(surface.Difference(console), "") << "after operation " << i << ": " << what;
      ASSERT_EQ(surface.refused, "") << "after operation " << i << ": " << what;
      // Moving the window or changing colours draws nothing.
      const bool drew = what.rfind("Set", 0) != 0 || what == "SetTextMode 3";
      // The console does not set a cursor that lies outside the surface, as can happen with the 80
      // by 25 model on 50 by 12, so there is nothing to compare then.
      if (drew && console.CursorColumn() <= shape.Columns && console.CursorRow() <= shape.Rows) {
        ASSERT_EQ(surface.cursor_column * 1000 + surface.cursor_row,
                  console.CursorColumn() * 1000 + console.CursorRow())
            << "after operation " << i << ": " << what;
      }
    }
    // Checked over the whole run: with a surface nothing may reach the byte stream as well.
    EXPECT_EQ(fake.output, "");
  }
}

}  // namespace
}  // namespace qdl
