// The viewer's lines on a console that takes cells (a fake of the Windows
// console): one line of the console per row of the model, in its colours,
// the console scrolling so that every row stays to be scrolled back to.
#include "console/console_lines_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_output.h"
#include "fake_platform.h"
#include "platform/errors.h"
#include "fake_surface.h"

namespace qdl {
namespace {

class ConsoleLinesSinkTest : public ::testing::Test {
 protected:
  FakePlatform fake;
  ScopedPlatform scope{&fake};
};

// Thirty lines on a console of 25 rows: the first six have scrolled into
// its history, a line longer than 80 columns takes two, an empty line is
// one; nothing is cleared, and at the end only the console's code page and
// colours go back (row 0), the cursor below the last line.
TEST_F(ConsoleLinesSinkTest, EveryRowALineOfTheConsoleTheFirstOnesInItsHistory) {
  testing::FakeSurface surface(100, 25);
  ConsoleLinesSink sink(surface);
  Console console(sink);
  console.ClearScreen();
  console.SetTextAttribute(0x1E);
  console.WriteLine(std::string(90, 'y'));
  console.SetTextAttribute(7);
  console.WriteLine("");
  for (int n = 3; n <= 29; ++n) console.WriteLine("Line " + std::to_string(n));
  console.Restore();
  std::vector<std::string> lines = surface.history;
  for (int row = 1; row <= 25; ++row) lines.push_back(surface.RowText(row));
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[0], std::string(80, 'y') + std::string(20, ' '));
  EXPECT_EQ(lines[1], std::string(10, 'y') + std::string(90, ' '));
  EXPECT_EQ(lines[2], std::string(100, ' '));
  for (int n = 3; n <= 29; ++n) EXPECT_EQ(lines[static_cast<std::size_t>(n)], ("Line " + std::to_string(n)).append(n < 10 ? 94 : 93, ' '));
  EXPECT_EQ(lines[30], std::string(100, ' '));  // where the cursor stands
  EXPECT_EQ(surface.history.size(), 6u);
  EXPECT_EQ(surface.Cell(1, 24).Attribute, 7);
  EXPECT_EQ(surface.refused, "");
  EXPECT_EQ(surface.restored_rows, std::vector<int>{0});
  EXPECT_EQ(fake.output, "");
}

// A line the console refuses is the write's result, with the console's
// code.
TEST_F(ConsoleLinesSinkTest, ARefusedLineIsTheResult) {
  testing::FakeSurface surface(80, 25);
  surface.fail_code = 31;
  ConsoleLinesSink sink(surface);
  Console console(sink);
  EXPECT_EQ(console.WriteLine("x"), 31);
  surface.fail_code = 0;
  EXPECT_EQ(console.WriteLine("y"), kOk);
}

// The viewer's lines in colour on a console of at least 80 by 25; a
// smaller one, which is never made larger, gets plain lines.
TEST_F(ConsoleLinesSinkTest, ASmallerConsoleGetsPlainLines) {
  struct Case {
    int columns, rows;
    bool cells;
  } cases[] = {{80, 25, true}, {120, 9001, true}, {79, 25, false}, {80, 24, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    fake.output.clear();
    testing::FakeSurface surface(c.columns, c.rows);
    const std::unique_ptr<ConsoleSink> sink = ViewerSink(surface);
    Console console(*sink);
    console.WriteLine("\x1B[2J");
    EXPECT_EQ(surface.line_row, c.cells ? 2 : 1);
    EXPECT_EQ(fake.output, c.cells ? "" : "\xA8[2J\r\n");
  }
}

}  // namespace
}  // namespace qdl
