#include "view/console_view.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"
#include "fake_surface.h"
#include "platform/surface_sink.h"

namespace qdl {
namespace {

// Thirty lines, the last one in yellow on blue and 100 columns long: the
// window scrolls, and the last rows stand above the cursor's empty row.
TEST(ConsoleViewTest, RowsScrollThroughTheWindowInTheirColours) {
  std::string file;
  for (int n = 1; n < 30; ++n) file += "Line " + std::to_string(n) + "\r\n";
  file += "\x0B" "b1e" + std::string(100, 'y') + "\r\n";
  for (const bool colour : {true, false}) {
    SCOPED_TRACE(colour ? "colour" : "plain");
    FakePlatform fake;
    ScopedPlatform scope(&fake);
    testing::FakeSurface surface(80, 25);
    SurfaceSink sink(surface);
    Console console(sink);
    ShowOnConsole(console, file, colour);
    EXPECT_EQ(surface.Difference(console), "");
    EXPECT_EQ(console.RowText(22), "Line 29" + std::string(73, ' '));
    EXPECT_EQ(console.RowText(23), std::string(80, 'y'));
    EXPECT_EQ(console.RowText(24), std::string(20, 'y') + std::string(60, ' '));
    EXPECT_EQ(console.CursorRow(), 25);
    EXPECT_EQ(surface.Cell(1, 23).Attribute, colour ? 0x1E : 0x07);
    EXPECT_EQ(surface.Cell(80, 24).Attribute, 0x07);  // no glyph reached it
    EXPECT_EQ(fake.output, "");
  }
}

}  // namespace
}  // namespace qdl
