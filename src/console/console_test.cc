// The console model: its screen, window, cursor, scrolling and attribute,
// whatever its output; and that every output's failed write is its
// result.
#include "console/console.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/plain_sink.h"
#include "console/surface_sink.h"
#include "console/terminal_sink.h"
#include "console_steps.h"
#include "fake_platform.h"
#include "fake_surface.h"
#include "platform/errors.h"
#include "terminal_screen.h"

namespace qdl {
namespace {

using testing::LineText;
using testing::Padded;
using testing::TerminalScreen;
using testing::WindowText;

// Puts a fake platform in place for each test and holds two sinks to share. The order of the
// members matters: scope takes the address of fake and screen is built on terminal, so each has to
// come after what it uses.
class ConsoleTest : public ::testing::Test {
 protected:
  FakePlatform fake;
  ScopedPlatform scope{&fake};
  FakeTerminal terminal;
  PlainLineSink plain{LineEnds::kUtf8Lf};
  TerminalSink screen{terminal, 80, 25, true};
};

// The model takes its size from its sink when it is constructed. Only exactly 80 by 25 counts as
// kModeColour80; 80 by 24 is already kModeOtherShape. A side of 0 falls back to 80 or 25, and 400
// by 300 is held to 255 by 255.
TEST_F(ConsoleTest, ShapeFromOutput) {
  struct Case {
    const char* output;
    int reported_columns, reported_rows;
    int columns, rows, mode;
  } cases[] = {
      {"pipe", 132, 50, 80, 25, kModeColour80},
      {"terminal", 80, 25, 80, 25, kModeColour80},
      {"terminal", 120, 40, 120, 40, kModeOtherShape},
      {"terminal", 80, 24, 80, 24, kModeOtherShape},
      {"terminal", 0, 0, 80, 25, kModeColour80},  // size not known
      {"terminal", 400, 300, 255, 255, kModeOtherShape},
      {"surface", 120, 40, 120, 40, kModeOtherShape},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.output) + " " + std::to_string(c.reported_columns) + "x" +
                 std::to_string(c.reported_rows));
    testing::FakeSurface surface(c.reported_columns, c.reported_rows);
    std::unique_ptr<ConsoleSink> sink;
    if (std::string(c.output) == "pipe") {
      // The 132 columns given here only bound the status line; the model's screen on a plain sink
      // stays 80 by 25.
      sink = std::make_unique<PlainLineSink>(LineEnds::kUtf8Lf, StatusLine::kNone, c.reported_columns);
    } else if (std::string(c.output) == "terminal") {
      sink = std::make_unique<TerminalSink>(terminal, c.reported_columns, c.reported_rows, true);
    } else {
      sink = std::make_unique<SurfaceSink>(surface);
    }
    const Console console(*sink);
    EXPECT_EQ(console.Columns(), c.columns);
    EXPECT_EQ(console.Rows(), c.rows);
    EXPECT_EQ(console.CurrentTextMode(), c.mode);
    EXPECT_EQ(console.Window().X2, c.columns);
    EXPECT_EQ(console.Window().Y2, c.rows);
    // Column and row in one number: 101 is column 1, row 1.
    EXPECT_EQ(console.CursorColumn() * 100 + console.CursorRow(), 101);
    EXPECT_EQ(console.TextAttribute(), 7);
  }
  // Constructing a console and asking for its state writes nothing, whatever the sink.
  EXPECT_EQ(fake.writes, 0);
}

// A refused rectangle has to leave both window and cursor as they were; an accepted one moves the
// cursor to its top left corner. A single cell and a single column are valid windows.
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
    Console console(plain);
    console.SetWindow(3, 2, 60, 20);
    // Moves the cursor down to row 3, so that a refused call that still put it back at the
    // window's top, row 2, would be noticed.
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
  // The full width, a window with cells kept on both sides, the whole screen, and a single row,
  // where each line scrolls away as soon as it ends.
  const ConsoleWindow windows[] = {{1, 6, 80, 24}, {11, 6, 70, 24}, {1, 1, 80, 25}, {20, 3, 40, 3}};
  for (const bool on_terminal : {false, true}) {
    for (const ConsoleWindow& w : windows) {
      SCOPED_TRACE(std::to_string(w.X1) + "," + std::to_string(w.Y1) + "," + std::to_string(w.X2) +
                   "," + std::to_string(w.Y2) + (on_terminal ? " terminal" : " plain"));
      // The output is read back at the end as one stream from a blank terminal, so bytes of an
      // earlier round must not be in it.
      fake.output.clear();
      TerminalScreen shown(80, 25);
      TerminalSink fresh_screen(terminal, 80, 25, true);
      Console console(on_terminal ? static_cast<ConsoleSink&>(fresh_screen) : plain);
      console.SetTextAttribute(0x1E);
      console.ClearScreen();
      for (int n = 1; n <= 4; ++n) console.WriteLine("Header " + std::to_string(n));
      // The screen as it stands before the window is set, row by row with 80 cells each: column 11
      // of row 6 is at 5 * 80 + 10 = 410.
      std::vector<ConsoleCell> before;
      for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) before.push_back(console.Cell(column, row));
      }
      const auto expect_outside_kept = [&] {
        for (int row = 1; row <= 25; ++row) {
          for (int column = 1; column <= 80; ++column) {
            if (column >= w.X1 && column <= w.X2 && row >= w.Y1 && row <= w.Y2) continue;
            const ConsoleCell was = before[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
            const ConsoleCell is = console.Cell(column, row);
            // ASSERT leaves only this lambda, at the first cell that differs, so one fault does
            // not bring up to 2000 messages; the test itself goes on.
            ASSERT_TRUE(was.Char == is.Char && was.Attribute == is.Attribute)
                << "cell " << column << "," << row;
          }
        }
      };

      console.SetWindow(w.X1, w.Y1, w.X2, w.Y2);
      // Differs from the header's 0x1E, so a scroll that reached beyond the window would show in
      // the attributes even where both cells are blank.
      console.SetTextAttribute(0x07);
      for (int n = 1; n <= 30; ++n) console.WriteLine(LineText(n));
      expect_outside_kept();
      const int width = w.X2 - w.X1 + 1;
      for (int row = w.Y1; row < w.Y2; ++row) {
        EXPECT_EQ(WindowText(console, row), Padded(LineText(30 - (w.Y2 - 1 - row)), width));
      }
      EXPECT_EQ(WindowText(console, w.Y2), Padded("", width));
      // The row that scrolling opens up takes the current attribute, not the one the header's
      // clear left there.
      EXPECT_EQ(console.Cell(w.X1, w.Y2).Attribute, 0x07);
      EXPECT_EQ(console.CursorRow(), w.Y2);
      EXPECT_EQ(console.CursorColumn(), w.X1);

      // A third attribute, because the bottom row is blank already and only its attribute can show
      // that it was cleared again. The check below reads the window's last column, which a clear
      // that stopped short would miss.
      console.SetTextAttribute(0x2A);
      console.ClearScreen();
      expect_outside_kept();
      for (int row = w.Y1; row <= w.Y2; ++row) {
        EXPECT_EQ(WindowText(console, row), Padded("", width));
        EXPECT_EQ(console.Cell(w.X2, row).Attribute, 0x2A);
      }
      EXPECT_EQ(console.CursorColumn() * 100 + console.CursorRow(), w.X1 * 100 + w.Y1);

      if (on_terminal) {
        // The bytes alone, played into an emulated terminal, have to build the same screen as the
        // model's.
        shown.Feed(fake.output);
        EXPECT_EQ(shown.Difference(console), "");
      }
    }
  }
}

// The window is 10 columns wide and "first" takes its top row, row 2, so each case begins on row
// 3. 22 characters fill rows 3 and 4, put "XY" on row 5 and leave the cursor on row 6. A line
// wraps only when another character follows: exactly 10 leave no empty row behind.
TEST_F(ConsoleTest, WrapsLongLinesAtTheWindowEdge) {
  struct Case {
    std::string text;
    std::vector<std::string> rows;  // the window's rows 1 to 3 after the line
    int cursor_row;
  } cases[] = {
      {"", {"", "", ""}, 4},
      {"0123456789", {"0123456789", "", ""}, 4},  // exactly the width: one row
      {"0123456789A", {"0123456789", "A", ""}, 5},
      {"0123456789abcdefghijXY", {"0123456789", "abcdefghij", "XY"}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Console console(plain);
    console.SetWindow(5, 2, 14, 6);
    console.WriteLine("first");
    console.WriteLine(c.text);
    EXPECT_EQ(WindowText(console, 2), Padded("first", 10));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(WindowText(console, 3 + i), Padded(c.rows[i], 10));
    EXPECT_EQ(console.CursorRow(), c.cursor_row);
    EXPECT_EQ(console.CursorColumn(), 5);
  }

  // A line wrapping on the bottom row scrolls as it goes.
  Console console(plain);
  // Two rows only, so the second line starts on the bottom row. It scrolls at both wraps and once
  // more at its end: the first two pieces and "first" are gone, "XY" is on row 2 and row 3 is
  // blank.
  console.SetWindow(5, 2, 14, 3);
  console.WriteLine("first");
  console.WriteLine("0123456789abcdefghijXY");
  EXPECT_EQ(WindowText(console, 2), Padded("XY", 10));
  EXPECT_EQ(WindowText(console, 3), Padded("", 10));
}

// The background bits 0x70 stay, the low four become the colour and 0x80 is dropped: 0x9E with
// colour 1 gives 0x10 + 1 = 0x11. The cell written afterwards shows that the new attribute is the
// one in use.
TEST_F(ConsoleTest, SetTextColourKeepsTheBackgroundAndClearsBlink) {
  struct Case {
    std::uint8_t before;
    int colour;
    std::uint8_t after;
  } cases[] = {{0x07, 0, 0x00}, {0x9E, 1, 0x11}, {0x47, 14, 0x4E}, {0xF0, 15, 0x7F}};
  for (const Case& c : cases) {
    Console console(plain);
    console.SetTextAttribute(c.before);
    console.SetTextColour(c.colour);
    EXPECT_EQ(console.TextAttribute(), c.after) << int{c.before} << " " << c.colour;
    console.WriteLine("A");
    EXPECT_EQ(console.Cell(1, 1).Attribute, c.after);
  }
}

// Codes 2, 3 and 7 give a fresh 80 by 25 screen; 1 and kModeOtherShape change nothing.
TEST_F(ConsoleTest, SetTextModeMakesTheColourScreen) {
  for (const int code : {2, 3, 7, 1, kModeOtherShape}) {
    SCOPED_TRACE(code);
    // Size, attribute, text and window are all moved off their defaults first, so that each part
    // of the reset can be told from a value that was there anyway.
    TerminalSink large(terminal, 120, 40, true);
    Console console(large);
    console.SetTextAttribute(0x1E);
    console.WriteLine("old");
    console.SetWindow(10, 10, 100, 30);
    console.SetTextMode(code);
    // For these codes the old size, the text and the window must all still be there.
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
    // The last cell: the blank screen carries attribute 7 to its far corner, not the 0x1E set
    // before.
    EXPECT_EQ(console.Cell(80, 25).Attribute, 7);
  }
}

// A write that fails, or a drawing on a surface, is the operation's
// result, and reported nowhere: what it means is the caller's to say.
// The console is still given back at the end.
TEST_F(ConsoleTest, AFailedWriteIsTheResult) {
  testing::FakeSurface surface(80, 25);
  SurfaceSink on_surface(surface);
  struct Output {
    const char* name;
    ConsoleSink& sink;
  } outputs[] = {{"plain", plain}, {"terminal", screen}, {"surface", on_surface}};
  for (const Output& o : outputs) {
    SCOPED_TRACE(o.name);
    // The round before left both failures switched on, and the first line of this one has to
    // succeed.
    fake.output_error = 0;
    surface.fail_code = 0;
    Console console(o.sink);
    EXPECT_EQ(console.WriteLine("fine"), kOk);
    // Both are set because the sinks fail in different places: the plain and terminal sinks in the
    // platform's output, the surface sink in the surface's drawing.
    fake.output_error = kBrokenPipe;
    surface.fail_code = kBrokenPipe;
    EXPECT_EQ(console.WriteLine("lost"), kBrokenPipe);
    EXPECT_EQ(fake.error, "");
    // Restore returns no code. With the output still failing, it has to come back from a first and
    // a second call.
    console.Restore();
    console.Restore();
  }
}

}  // namespace
}  // namespace qdl
