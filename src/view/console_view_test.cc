#include "view/console_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/console_output.h"
#include "fake_platform.h"
#include "fake_surface.h"

namespace qdl {
namespace {

// qdlview on a console: each row a line of the console as far as its last
// glyph, in its colours, the first rows scrolled into the console's
// history; on a console smaller than 80 by 25 the same lines as plain
// text, so that the blanks after the glyphs wrap onto no line of their own.
TEST(ConsoleViewTest, EachRowALineAsFarAsItsLastGlyph) {
  std::string file = "\x0B" "b1e" "Top \r\n\r\n";
  for (int n = 3; n <= 30; ++n) file += "Line " + std::to_string(n) + "\r\n";
  file += "\x0B" "b4f" + std::string(97, 'r') + "   \r\n";
  FakePlatform fake;
  ScopedPlatform scope(&fake);
  for (const bool colour : {true, false}) {
    SCOPED_TRACE(colour ? "colour" : "plain");
    testing::FakeSurface surface(80, 25);
    const std::unique_ptr<ConsoleSink> lines = ViewerSink(surface);
    Console console(*lines);
    ShowOnConsole(console, file, colour);
    ASSERT_EQ(surface.history.size(), 8u);
    EXPECT_EQ(surface.history[0], "Top" + std::string(77, ' '));
    EXPECT_EQ(surface.history[1], std::string(80, ' '));
    EXPECT_EQ(surface.history[2], "Line 3" + std::string(74, ' '));
    EXPECT_EQ(surface.RowText(23), std::string(80, 'r'));
    EXPECT_EQ(surface.Cell(1, 23).Attribute, colour ? 0x4F : 0x07);
    EXPECT_EQ(surface.RowText(24), std::string(17, 'r') + std::string(63, ' '));
    // A blank in red is part of the line; light grey on black after it is
    // the console's own.
    EXPECT_EQ(surface.Cell(20, 24), colour ? (ConsoleCell{' ', 0x4F}) : ConsoleCell{});
    EXPECT_EQ(surface.Cell(21, 24), ConsoleCell{});
    EXPECT_EQ(surface.line_row, 25);
  }

  testing::FakeSurface small(80, 24);
  const std::unique_ptr<ConsoleSink> plain = ViewerSink(small);
  Console plain_console(*plain);
  ShowOnConsole(plain_console, "\x0B" "b1e" "Top \x07\r\n\r\n" + std::string(80, '-') + "\r\n", true);
  EXPECT_EQ(fake.output, "Top \xA8\r\n\r\n" + std::string(80, '-') + "\r\n");
}

}  // namespace
}  // namespace qdl
