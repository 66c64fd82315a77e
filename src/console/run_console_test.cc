// The console of the run: made on the sink picked for standard output, its
// operations the model's, and a failed write the end of the run.
#include "console/run_console.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/plain_sink.h"
#include "console/surface_sink.h"
#include "console/terminal_sink.h"
#include "failure/failure.h"
#include "fake_platform.h"
#include "fake_surface.h"
#include "platform/errors.h"

namespace qdl {
namespace {

class RunConsoleTest : public ::testing::Test {
 protected:
  FakePlatform fake;
  ScopedPlatform scope{&fake};
  FakeTerminal terminal;
};

TEST_F(RunConsoleTest, FunctionsUseTheRunsConsole) {
  InitConsole(std::make_unique<TerminalSink>(terminal, 100, 30, true));
  EXPECT_EQ(CurrentTextMode(), kModeOtherShape);
  SetTextMode(kModeColour80);
  SetTextColour(12);
  EXPECT_EQ(TextAttribute(), 0x0C);
  WriteLine("x");
  EXPECT_EQ(TheConsole().RowText(1)[0], 'x');
  EXPECT_EQ(TheConsole().Columns(), 80);
  EXPECT_TRUE(TheConsole().ShowsScreen());
  EXPECT_NE(fake.output.find('x'), std::string::npos);
}

// The run takes the console's input, then shows its console on what
// standard output is.
TEST_F(RunConsoleTest, TheRunsConsoleTakesTheInputAndThePickedOutput) {
  testing::FakeSurface surface(80, 25);
  fake.cell_surface = &surface;
  InitConsole();
  EXPECT_TRUE(fake.console_input_taken);
  WriteLine("x");
  EXPECT_EQ(surface.Cell(1, 1).Char, 'x');
  EXPECT_EQ(fake.output, "");
}

// A write that fails, or a drawing on a surface, ends the run with its
// code, reported as a failed write of standard output.
TEST_F(RunConsoleTest, AFailedWriteEndsTheRun) {
  testing::FakeSurface surface(80, 25);
  struct Output {
    const char* name;
    std::unique_ptr<ConsoleSink> sink;
  } outputs[] = {{"plain", std::make_unique<PlainLineSink>(LineEnds::kUtf8Lf)},
                 {"terminal", std::make_unique<TerminalSink>(terminal, 80, 25, true)},
                 {"surface", std::make_unique<SurfaceSink>(surface)}};
  SetCommandName("qdlbanr");
  for (Output& o : outputs) {
    SCOPED_TRACE(o.name);
    fake.error.clear();
    fake.output_error = 0;
    surface.fail_code = 0;
    InitConsole(std::move(o.sink));
    WriteLine("fine");
    fake.output_error = kBrokenPipe;
    surface.fail_code = kBrokenPipe;
    try {
      WriteLine("lost");
      ADD_FAILURE() << "the run went on";
    } catch (const FileOperationFailure& failure) {
      EXPECT_EQ(failure.Code, kBrokenPipe);
      EXPECT_EQ(failure.File, "standard output");
    }
  }
}

}  // namespace
}  // namespace qdl
