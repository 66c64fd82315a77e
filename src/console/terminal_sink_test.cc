// The console on a terminal: the sequences it writes, the terminal left
// usable, the status line, and the screen drawn again after a stop or a
// resize, or the plain lines while the terminal is too small.
#include "console/terminal_sink.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "console_steps.h"
#include "fake_platform.h"
#include "terminal_screen.h"

namespace qdl {
namespace {

using testing::LineText;
using testing::TerminalScreen;

class TerminalSinkTest : public ::testing::Test {
 protected:
  FakePlatform fake;
  ScopedPlatform scope{&fake};
  FakeTerminal terminal;
};

TEST_F(TerminalSinkTest, Sequences) {
  const std::string blank_row(80, ' ');
  struct Step {
    std::function<void(Console&)> op;
    std::string bytes;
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
  TerminalSink sink(terminal, 80, 25, true);
  Console console(sink);
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    const std::size_t from = fake.output.size();
    const int writes = fake.writes;
    steps[i].op(console);
    EXPECT_EQ(fake.output.substr(from), steps[i].bytes);
    EXPECT_EQ(fake.writes - writes, steps[i].bytes.empty() ? 0 : 1);
    EXPECT_EQ(terminal.restore_row, steps[i].restore_row);
  }
}

TEST_F(TerminalSinkTest, RestoreLeavesTheTerminalBelowTheLastLine) {
  struct Case {
    int columns, rows;
    int lines;
    const char* bytes;
  } cases[] = {
      {80, 25, 3, "\x1b[r\x1b[0m\x1b[4;1H"},
      {80, 25, 0, ""},  // nothing written
      {132, 60, 40, "\x1b[r\x1b[0m\x1b[25;1H"},
      // The row below is off the terminal.
      {80, 24, 40, "\x1b[r\x1b[0m\x1b[24;1H\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows, " + std::to_string(c.lines) + " lines");
    TerminalSink sink(terminal, c.columns, c.rows, true);
    Console console(sink);
    if (console.CurrentTextMode() != kModeColour80) console.SetTextMode(3);
    for (int n = 1; n <= c.lines; ++n) console.WriteLine(LineText(n));
    fake.output.clear();
    console.Restore();
    console.Restore();
    EXPECT_EQ(fake.output, c.bytes);
    EXPECT_EQ(terminal.restore_row, 0);
  }
}

// A long wait shows one status line over the screen's bottom row; the
// model never holds it, and when the wait ends the row is the model's
// again, with the terminal still in step for what follows.
TEST_F(TerminalSinkTest, StatusLineCoversTheBottomRowUntilTheWaitEnds) {
  TerminalSink sink(terminal, 80, 25, true);
  Console console(sink);
  TerminalScreen screen(80, 25);
  console.ClearScreen();
  console.SetWindow(1, 6, 80, 24);
  for (int n = 1; n <= 30; ++n) console.WriteLine(LineText(n));
  console.SetWindow(1, 1, 80, 25);
  const std::string bottom = console.RowText(25);
  const std::string status = "\xFE Waiting for C:\\QDL\\CONFIG.QDL";
  console.ShowStatus(status);
  screen.Feed(fake.output);
  fake.output.clear();
  EXPECT_EQ(screen.Row(25), Cp437ToUtf8(status));
  EXPECT_EQ(console.RowText(25), bottom);
  console.ShowStatus(status + " 2");
  console.ClearStatus();
  console.ClearStatus();
  console.WriteLine("after the wait");
  screen.Feed(fake.output);
  EXPECT_EQ(screen.Difference(console), "");
}

// However long its text and however wide the screen (a wait for the
// configuration comes before the run sets its 80 by 25 screen), the status
// line draws 79 cells of the bottom row and never the terminal's last
// column: a character there leaves many terminals about to wrap, or
// scrolls them.
TEST_F(TerminalSinkTest, TheStatusLineDrawsAtMost79CellsAndLeavesTheLastColumnAlone) {
  for (const int columns : {80, 100}) {
    SCOPED_TRACE(std::to_string(columns) + " columns");
    TerminalSink sink(terminal, columns, 25, true);
    Console console(sink);
    TerminalScreen screen(columns, 25);
    console.ClearScreen();
    console.WriteLine("header");
    screen.Feed(fake.output);
    screen.Feed("\x1b[25;80HQ");  // what the terminal shows there
    fake.output.clear();
    console.ShowStatus("\xFE " + std::string(100, 's'));
    screen.Feed(fake.output);
    fake.output.clear();
    EXPECT_EQ(screen.Row(25), "\xE2\x96\xA0 " + std::string(77, 's') + "Q");
  }
}

// After a stop (Ctrl-Z) the shell has had the terminal: the next output
// draws the whole screen again, scroll window and colours included.
TEST_F(TerminalSinkTest, ScreenIsDrawnAgainAfterAStop) {
  TerminalSink sink(terminal, 80, 25, true);
  Console console(sink);
  console.ClearScreen();
  console.WriteLine("header");
  console.SetWindow(1, 6, 80, 24);
  console.SetTextColour(14);
  for (int n = 1; n <= 25; ++n) console.WriteLine(LineText(n));
  fake.output.clear();
  terminal.screen_lost = true;
  TerminalScreen after_the_shell(80, 25);  // whatever the shell left
  for (int n = 26; n <= 40; ++n) console.WriteLine(LineText(n));
  after_the_shell.Feed(fake.output);
  EXPECT_EQ(after_the_shell.Difference(console), "");
  EXPECT_EQ(after_the_shell.Row(1), "header");
}

// The run's screen: a header, then lines scrolling in rows 6 to 24.
void DrawRunScreen(Console& console, int lines) {
  if (console.CurrentTextMode() != kModeColour80) console.SetTextMode(3);
  console.ClearScreen();
  console.WriteLine("header");
  console.SetWindow(1, 6, 80, 24);
  console.SetTextColour(14);
  for (int n = 1; n <= lines; ++n) console.WriteLine(LineText(n));
}

// A terminal resized to another size that holds the screen shows whatever
// it made of the old one: the next output draws the whole screen again.
TEST_F(TerminalSinkTest, ScreenIsDrawnAgainAtANewSize) {
  for (const auto& [columns, rows] : {std::pair{100, 40}, {82, 26}, {80, 25}, {90, 30}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    TerminalSink sink(terminal, 90, 30, true);
    Console console(sink);
    DrawRunScreen(console, 25);
    fake.output.clear();
    terminal.Resize(columns, rows);
    TerminalScreen resized(columns, rows);
    for (int n = 26; n <= 40; ++n) console.WriteLine(LineText(n));
    resized.Feed(fake.output);
    EXPECT_EQ(resized.Difference(console), "");
    EXPECT_EQ(resized.Row(1), "header");
    EXPECT_EQ(resized.Row(23), "Line 40");
    EXPECT_TRUE(console.ShowsScreen());
    EXPECT_EQ(terminal.restore_row, 24);
  }
}

// Made smaller than 80 by 25 during a run (90x30 to 72x22), the terminal
// is left as a restore leaves it and cleared, and gets the plain lines,
// without a sequence, until it grows again: then the screen comes back
// whole.
TEST_F(TerminalSinkTest, ATerminalTooSmallGetsPlainLinesUntilItGrows) {
  TerminalSink sink(terminal, 90, 30, true);
  Console console(sink);
  DrawRunScreen(console, 25);
  ASSERT_EQ(terminal.restore_row, 24);
  fake.output.clear();

  terminal.Resize(72, 22);
  console.WriteLine(LineText(26));
  EXPECT_EQ(fake.output, "\x1b[r\x1b[0m\x1b[H\x1b[2JLine 26\n");
  EXPECT_FALSE(console.ShowsScreen());
  EXPECT_EQ(terminal.restore_row, 0);  // a signal has nothing to restore
  fake.output.clear();
  console.ShowStatus("\xFE " + std::string(100, 's'));
  console.ClearStatus();
  console.WriteLine(LineText(27));
  console.SetTextAttribute(0x1F);
  console.ClearScreen();
  console.Restore();
  EXPECT_EQ(fake.output, "\r\xE2\x96\xA0 " + std::string(69, 's') + "\x1b[K\r\x1b[KLine 27\n");

  // The model went on meanwhile: the screen comes back as it is now.
  terminal.Resize(100, 30);
  fake.output.clear();
  console.WriteLine(LineText(28));
  TerminalScreen grown(100, 30);
  grown.Feed(fake.output);
  EXPECT_EQ(grown.Difference(console), "");
  EXPECT_EQ(grown.Row(1), "header");
  EXPECT_EQ(grown.Row(6), "Line 28");
  EXPECT_TRUE(console.ShowsScreen());
  EXPECT_EQ(terminal.restore_row, 7);
  fake.output.clear();
  console.Restore();
  EXPECT_EQ(fake.output, "\x1b[r\x1b[0m\x1b[7;1H");
}

// A terminal too small from the start gets the plain lines of an 80 by 25
// screen, its status line the current line cut to its width and erased by
// ESC[K, and the screen once it is large enough; made small before
// anything was drawn, it needs nothing restored.
TEST_F(TerminalSinkTest, ATerminalTooSmallFromTheStart) {
  TerminalSink sink(terminal, 20, 10, false);
  Console console(sink);
  EXPECT_EQ(console.CurrentTextMode(), kModeColour80);
  console.ClearScreen();
  console.WriteLine("one");
  console.ShowStatus("\xFE 1234567890123456789012345");
  console.ClearStatus();
  console.Restore();
  EXPECT_EQ(fake.output, "one\n\r\xE2\x96\xA0 12345678901234567\x1b[K\r\x1b[K");
  EXPECT_EQ(terminal.restore_row, 0);
  terminal.Resize(80, 25);
  fake.output.clear();
  console.WriteLine("two");
  TerminalScreen grown(80, 25);
  grown.Feed(fake.output);
  EXPECT_EQ(grown.Difference(console), "");
  EXPECT_EQ(grown.Row(2), "two");

  TerminalSink idle(terminal, 80, 25, true);
  Console quiet(idle);
  terminal.Resize(60, 20);
  fake.output.clear();
  quiet.WriteLine("three");
  EXPECT_EQ(fake.output, "three\n");
}

// Whatever the program does, the terminal shows the model: random
// operations on terminals of several sizes, compared after each one.
TEST_F(TerminalSinkTest, TerminalAlwaysShowsTheModel) {
  for (const auto& [columns, rows] : testing::kRandomShapes) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    std::mt19937 random(static_cast<unsigned>(columns * 1000 + rows));
    fake.output.clear();
    TerminalSink sink(terminal, columns, rows, true);
    Console console(sink);
    TerminalScreen screen(columns, rows);
    for (int i = 0; i < 600; ++i) {
      const std::string what = testing::RandomStep(console, random, i == 0);
      screen.Feed(fake.output);
      fake.output.clear();
      ASSERT_EQ(screen.Difference(console), "") << "after operation " << i << ": " << what;
    }
  }
}

}  // namespace
}  // namespace qdl
