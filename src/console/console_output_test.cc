// The one choice of the console's output: what standard output is, as the
// platform says, gives the sink.
#include "console/console_output.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/console.h"
#include "console/console_lines_sink.h"
#include "console/plain_sink.h"
#include "console/surface_sink.h"
#include "console/terminal_sink.h"
#include "fake_platform.h"
#include "fake_surface.h"
#include "platform/system.h"

namespace qdl {
namespace {

constexpr LineEnds kSystemLines = kSystemLinesAreCp437 ? LineEnds::kCp437CrLf : LineEnds::kUtf8Lf;

enum class Kind { kPlain, kTerminal, kSurface };

// Each case describes an output to the fake platform, lets RunConsoleSink choose, and checks the
// sink's type by dynamic_cast, then whether the screen is shown, whether the terminal was watched
// and what a status line writes.
TEST(ConsoleOutput, WhatStandardOutputIsGivesTheSink) {
  struct Case {
    const char* what;
    int surface_columns, surface_rows;  // 0: no console that takes cells
    bool terminal;
    int columns, rows;  // the terminal's size, 0 by 0 when it does not say
    const char* term;    // nullptr: unset
    bool events;         // the terminal's signals can be watched
    Kind kind;
    bool watched;        // the terminal is watched, with the restore sequence
    bool screen;         // the sink shows the screen
    std::string status;  // what a status line "wait" writes
  };
  // For 100 columns the status line takes 99, leaving the last one free: the 4 letters of "wait"
  // and 95 spaces.
  const std::string blanked = "\rwait" + std::string(99 - 4, ' ');
  // The small console and the small terminal fail on their 24 rows alone, as 100 columns are
  // enough. In the last case watched is true although the sink is plain: the watch was asked for
  // and gave null.
  const Case cases[] = {
      {"a console", 80, 25, false, 0, 0, nullptr, false, Kind::kSurface, false, true, ""},
      {"a small console", 100, 24, false, 0, 0, nullptr, false, Kind::kPlain, false, false, blanked},
      {"a pipe", 0, 0, false, 0, 0, "xterm", true, Kind::kPlain, false, false, ""},
      {"a terminal", 0, 0, true, 100, 30, "xterm", true, Kind::kTerminal, true, true, ""},
      {"a small terminal", 0, 0, true, 100, 24, "xterm", true, Kind::kTerminal, true, false, "\rwait\x1b[K"},
      {"a terminal of no size", 0, 0, true, 0, 0, "xterm", true, Kind::kTerminal, true, true, ""},
      {"a dumb terminal", 0, 0, true, 100, 30, "dumb", true, Kind::kPlain, false, false, blanked},
      {"TERM empty", 0, 0, true, 100, 30, "", true, Kind::kPlain, false, false, blanked},
      {"TERM unset", 0, 0, true, 100, 30, nullptr, true, Kind::kPlain, false, false, blanked},
      {"no signals", 0, 0, true, 100, 30, "xterm", false, Kind::kPlain, true, false, blanked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // New fakes for each case, so that the output and the watched flag of one case cannot pass for
    // those of the next.
    FakePlatform fake;
    FakeTerminal terminal;
    testing::FakeSurface surface(c.surface_columns, c.surface_rows);
    // With 0 columns the platform offers no surface, and RunConsoleSink goes on to ask about the
    // terminal.
    if (c.surface_columns > 0) fake.cell_surface = &surface;
    fake.terminal_output = c.terminal;
    fake.terminal_columns = c.columns;
    fake.terminal_rows = c.rows;
    if (c.term != nullptr) fake.environment = {std::string("TERM=") + c.term};
    if (c.events) fake.terminal_events = &terminal;
    // Declared after the fakes and before the sink: Os() has to answer from the fake during the
    // choice, and the sink is destroyed while the fake is still in place.
    ScopedPlatform scoped(&fake);
    const std::unique_ptr<ConsoleSink> sink = RunConsoleSink();
    switch (c.kind) {
      case Kind::kPlain: {
        const auto* plain = dynamic_cast<const PlainLineSink*>(sink.get());
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->Ends(), kSystemLines);
        break;
      }
      case Kind::kTerminal:
        EXPECT_NE(dynamic_cast<const TerminalSink*>(sink.get()), nullptr);
        break;
      case Kind::kSurface:
        EXPECT_NE(dynamic_cast<const SurfaceSink*>(sink.get()), nullptr);
        break;
    }
    EXPECT_EQ(sink->ShowsScreen(), c.screen);
    EXPECT_EQ(fake.terminal_watched, c.watched);
    if (c.watched) {
      // The head and the tail handed to WatchTerminal, with the fake's mark between them where the
      // row number goes.
      EXPECT_EQ(fake.restore_bytes, "\x1b[r\x1b[0m\x1b[<row>;1H");
    }
    // Sinks that show the screen are not asked for a status line here, so their cases leave status
    // empty without claiming that nothing would be written.
    if (!c.screen) {
      Console console(*sink);
      EXPECT_EQ(console.ShowStatus("wait"), 0);
      EXPECT_EQ(fake.output, c.status);
    }
  }
}

// NO_COLOR set and not empty: the same screen, in the terminal's or the
// console's own colours.
TEST(ConsoleOutput, NoColourDrawsTheSameScreenWithoutColours) {
  // The model starts with attribute 0x07, whose background is 0, so in colour the two lines are
  // drawn with 0x0E and 0x09.
  const auto draw = [](Console& console) {
    console.SetTextColour(14);
    EXPECT_EQ(console.ClearScreen(), 0);
    EXPECT_EQ(console.WriteLine("\xFE Yellow"), 0);
    console.SetTextColour(9);
    EXPECT_EQ(console.WriteLine("\xFE Blue"), 0);
  };
  // Every SGR sequence of the terminal's output taken out.
  const auto without_sgr = [](std::string text) {
    // Erases from the escape up to and including the next 'm': "\x1b[0;93;40m" goes as 10
    // characters. The reset inside the restore sequence, "\x1b[0m", matches too.
    for (std::size_t at; (at = text.find("\x1b[0")) != std::string::npos;) text.erase(at, text.find('m', at) - at + 1);
    return text;
  };
  // Indexed by the bool colour: 1 is the run with colours, 0 the run without.
  std::string terminal_output[2];
  ConsoleCell cells[2][2];
  for (const bool colour : {true, false}) {
    FakePlatform fake;
    FakeTerminal terminal;
    fake.terminal_output = true;
    fake.terminal_columns = 80;
    fake.terminal_rows = 25;
    fake.terminal_events = &terminal;
    // The run with colours sets NO_COLOR to nothing instead of leaving it out, which shows that an
    // empty value does not turn the colours off.
    fake.environment = {"TERM=xterm", colour ? "NO_COLOR=" : "NO_COLOR=1"};
    ScopedPlatform scoped(&fake);
    {
      // The terminal's run is finished, Restore included, before its output is kept, so the
      // closing bytes are compared as well.
      const std::unique_ptr<ConsoleSink> sink = RunConsoleSink();
      Console console(*sink);
      draw(console);
      console.Restore();
    }
    terminal_output[colour] = fake.output;
    testing::FakeSurface surface(80, 25);
    // The platform still describes a terminal, but a surface is asked for first, so the second
    // sink draws cells.
    fake.cell_surface = &surface;
    const std::unique_ptr<ConsoleSink> sink = RunConsoleSink();
    Console console(*sink);
    draw(console);
    // Column 3 holds the first letter after the square and the blank: 'Y' on row 1, 'B' on row 2.
    cells[colour][0] = surface.Cell(3, 1);
    cells[colour][1] = surface.Cell(3, 2);
  }
  // Colour 14 is 6 with the bright bit: CGA 6 is ANSI 3, so 90 + 3 gives 93, and background 0
  // gives 40.
  EXPECT_NE(terminal_output[1].find("\x1b[0;93;40m"), std::string::npos);
  EXPECT_EQ(terminal_output[0].find("\x1b[0;"), std::string::npos) << terminal_output[0];
  // Once the colours are taken out, the text and the cursor movements of both runs have to be the
  // same bytes.
  EXPECT_EQ(without_sgr(terminal_output[0]), without_sgr(terminal_output[1]));
  EXPECT_EQ(cells[1][0], (ConsoleCell{'Y', 0x0E}));
  EXPECT_EQ(cells[0][0], (ConsoleCell{'Y', 0x07}));
  EXPECT_EQ(cells[0][1], (ConsoleCell{'B', 0x07}));
}

// The viewer's lines on a console of at least 80 by 25, plain lines in
// code page 437 on a smaller one.
TEST(ConsoleOutput, TheViewersSinkOnAConsole) {
  FakePlatform fake;
  ScopedPlatform scoped(&fake);
  testing::FakeSurface large(80, 25);
  EXPECT_NE(dynamic_cast<const ConsoleLinesSink*>(ViewerSink(large).get()), nullptr);
  // One column short; the 40 rows do not make up for it.
  testing::FakeSurface small(79, 40);
  const std::unique_ptr<ConsoleSink> plain = ViewerSink(small);
  ASSERT_NE(dynamic_cast<const PlainLineSink*>(plain.get()), nullptr);
  // Code page 437 on every system, unlike RunConsoleSink, whose plain lines follow kSystemLines.
  EXPECT_EQ(dynamic_cast<const PlainLineSink*>(plain.get())->Ends(), LineEnds::kCp437CrLf);
}

}  // namespace
}  // namespace qdl
