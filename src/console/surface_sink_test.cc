// The console on a console that takes cells itself (a fake of the Windows
// console): the surface shows the model, and is given back at the end.
#include "console/surface_sink.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "console_steps.h"
#include "fake_platform.h"
#include "fake_surface.h"

namespace qdl {
namespace {

using testing::LineText;

class SurfaceSinkTest : public ::testing::Test {
 protected:
  FakePlatform fake;
  ScopedPlatform scope{&fake};
};

// The surface is handed the row below the last line, and every Restore
// gives the console back its code page and colours, drawn or not (row 0).
TEST_F(SurfaceSinkTest, RestoreLeavesTheCursorBelowTheLastLine) {
  struct Case {
    int columns, rows;
    int lines;
    std::vector<int> restored_rows;
  } cases[] = {
      {80, 25, 3, {4, 0}},
      {80, 25, 0, {0, 0}},  // nothing written
      {132, 60, 40, {25, 0}},
      {80, 24, 40, {25, 0}},  // the row below is off the surface
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows, " + std::to_string(c.lines) + " lines");
    testing::FakeSurface surface(c.columns, c.rows);
    SurfaceSink sink(surface);
    Console console(sink);
    if (console.CurrentTextMode() != kModeColour80) console.SetTextMode(3);
    for (int n = 1; n <= c.lines; ++n) console.WriteLine(LineText(n));
    console.Restore();
    console.Restore();
    EXPECT_EQ(surface.restored_rows, c.restored_rows);
    EXPECT_EQ(fake.output, "");
  }
}

// Whatever the program does, the surface shows the model, the cursor
// stands where the model's does once something is drawn, and nothing is
// written as a stream: random operations on consoles of several sizes.
TEST_F(SurfaceSinkTest, SurfaceAlwaysShowsTheModel) {
  for (const auto& [columns, rows] : testing::kRandomShapes) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    std::mt19937 random(static_cast<unsigned>(columns * 1000 + rows));
    testing::FakeSurface surface(columns, rows);
    SurfaceSink sink(surface);
    Console console(sink);
    for (int i = 0; i < 600; ++i) {
      const std::string what = testing::RandomStep(console, random, i == 0);
      ASSERT_EQ(surface.Difference(console), "") << "after operation " << i << ": " << what;
      ASSERT_EQ(surface.refused, "") << "after operation " << i << ": " << what;
      // Moving the window or changing colours draws nothing.
      const bool drew = what.rfind("Set", 0) != 0 || what == "SetTextMode 3";
      if (drew && console.CursorColumn() <= columns && console.CursorRow() <= rows) {
        ASSERT_EQ(surface.cursor_column * 1000 + surface.cursor_row,
                  console.CursorColumn() * 1000 + console.CursorRow())
            << "after operation " << i << ": " << what;
      }
    }
    EXPECT_EQ(fake.output, "");
  }
}

}  // namespace
}  // namespace qdl
