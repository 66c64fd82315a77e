// Runs on a terminal: the screen drawn with escape sequences of the
// program's own, never a raw control byte from the board's files, and the
// terminal left usable with the cursor below the last line written.
#include <gtest/gtest.h>

#include <string>

#include "board_builder.h"
#include "run_program.h"

namespace qdl::testing {
namespace {

class TerminalTest : public ::testing::Test {
 protected:
  ~TerminalTest() override { RemoveTree(root_); }
  RunResult Run(std::vector<std::string> args, int columns, int rows) {
    RunOptions options;
    options.args = std::move(args);
    options.env = {"QDL=" + root_ + "/QDL"};
    return RunProgramOnTerminal(options, columns, rows);
  }
  std::string root_ = MakeTempDir("qdl-term");
};

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(TerminalTest, ControlBytesFromTheBoardAreShownAsGlyphs) {
  BoardPlan plan;
  AreaEntry a;
  a.name = "Bad\x1B[2JName\x07";
  plan.areas = {a};
  WriteBoard(root_, plan);
  for (const auto& [columns, rows] : {std::pair{80, 25}, {132, 43}}) {
    const RunResult r = Run({}, columns, rows);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    // ESC shows as U+2190 and BEL as U+2022.
    EXPECT_NE(r.out.find("Bad\xE2\x86\x90[2JName\xE2\x80\xA2"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Bad\x1B"), std::string::npos);
    EXPECT_EQ(r.out.find('\x07'), std::string::npos);
    // The area line is in row 6; the cursor is left at the start of row 7.
    EXPECT_TRUE(EndsWith(r.out, "\x1B[r\x1B[0m\x1B[7;1H")) << columns << "x" << rows;
  }
}

// A terminal too small for the 80 by 25 screen would lose lines: it gets
// the plain lines of a pipe, every one of them.
TEST_F(TerminalTest, ASmallTerminalGetsPlainLines) {
  BoardPlan plan;
  for (int n = 1; n <= 30; ++n) {
    AreaEntry a;
    a.name = "Area " + std::to_string(n);
    plan.areas.push_back(a);
  }
  WriteBoard(root_, plan);
  const RunResult r = Run({}, 60, 20);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.out.find('\x1B'), std::string::npos) << r.out;
  EXPECT_EQ(r.out.rfind("\xE2\x96\xA0 Quendle File Area Banner Creator", 0), 0u) << r.out;
  for (int n = 1; n <= 30; ++n) {
    EXPECT_NE(r.out.find("\xE2\x96\xA0 Area " + std::to_string(n) + "\r\n"), std::string::npos) << n;
  }
}

// A report that names a file of the board names it once more on standard
// error with the file on this machine: on a terminal, once the screen has
// been given back, never inside it.
TEST_F(TerminalTest, LocalNamesComeBelowTheScreen) {
  BoardPlan plan;
  AreaEntry a;
  a.name = "Lost";
  a.files.reset();
  plan.areas = {a};
  const Board board = WriteBoard(root_, plan);
  const RunResult r = Run({}, 80, 25);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(EndsWith(r.out, "\x1B[r\x1B[0m\x1B[8;1Hqdlbanr: " + Upper(root_) +
                                  "/FILES\\AREA1\\FLH00001.BBS not found (" + board.HeaderPath(1) + ")\r\n"))
      << r.out;
}

TEST_F(TerminalTest, HelpLeavesTheCursorBelowIt) {
  WriteBoard(root_, BoardPlan{});
  const RunResult r = Run({"-?"}, 80, 25);
  EXPECT_EQ(r.exit_code, 0);
  // Four header lines and twelve lines of help: the prompt goes to row 17.
  EXPECT_TRUE(EndsWith(r.out, "\x1B[r\x1B[0m\x1B[17;1H")) << r.out;
}

}  // namespace
}  // namespace qdl::testing
