// Runs on a terminal: the screen drawn with escape sequences of the
// program's own, never a raw control byte from the board's files, and the
// terminal left usable with the cursor below the last line written; plain
// lines for a terminal that takes no sequences or is too small, also when
// it is made so during the run.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <filesystem>
#include <string>

#include "board_builder.h"
#include "run_program.h"

namespace qdl::testing {
namespace {

namespace fs = std::filesystem;

class TerminalTest : public ::testing::Test {
 protected:
  ~TerminalTest() override { RemoveTree(root_); }
  RunResult Run(std::vector<std::string> args, int columns, int rows,
                std::vector<std::string> env = {"TERM=xterm"}, const TerminalWatch& watch = {}) {
    RunOptions options;
    options.args = std::move(args);
    options.env = std::move(env);
    options.env.push_back("QDL=" + root_ + "/QDL");
    return RunProgramOnTerminal(options, columns, rows, watch);
  }
  // A board of areas "Area 1" to "Area <count>".
  Board WriteAreas(int count) {
    BoardPlan plan;
    for (int n = 1; n <= count; ++n) {
      AreaEntry a;
      a.name = "Area " + std::to_string(n);
      plan.areas.push_back(a);
    }
    return WriteBoard(root_, plan);
  }
  std::string root_ = MakeTempDir("qdl-term");
};

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string AreaLine(int n) { return "\xE2\x96\xA0 Area " + std::to_string(n); }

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

// A terminal too small for the 80 by 25 screen would lose lines, and one
// that takes no control sequences (TERM dumb, empty or unset) would show
// them as text: each gets the plain lines of a pipe, every one of them.
TEST_F(TerminalTest, PlainLinesForASmallOrDumbTerminal) {
  WriteAreas(30);
  struct Case {
    int columns, rows;
    std::vector<std::string> env;
  } cases[] = {
      {60, 20, {"TERM=xterm"}},
      {80, 25, {"TERM=dumb"}},
      {132, 43, {"TERM="}},
      {80, 25, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows) + " " +
                 (c.env.empty() ? "no TERM" : c.env[0]));
    const RunResult r = Run({}, c.columns, c.rows, c.env);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out.find('\x1B'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.rfind("\xE2\x96\xA0 Quendle File Area Banner Creator", 0), 0u) << r.out;
    for (int n = 1; n <= 30; ++n) EXPECT_NE(r.out.find(AreaLine(n) + "\r\n"), std::string::npos) << n;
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

// A failed file operation (a partial record in area 2's file headers) is
// reported where the shell's next line goes, after the terminal is
// restored: below "Area 2" in row 7, where nothing overwrites it.
TEST_F(TerminalTest, AFailureReportStaysBelowTheLastLine) {
  const Board board = WriteAreas(3);
  AppendFile(board.HeaderPath(2), "partial");
  const RunResult r = Run({}, 80, 25);
  EXPECT_EQ(r.exit_code, 100);
  const std::string restore = "\x1B[r\x1B[0m\x1B[8;1H";
  const std::size_t at = r.out.rfind(restore);
  ASSERT_NE(at, std::string::npos) << r.out;
  const std::string after = r.out.substr(at + restore.size());
  EXPECT_EQ(after.rfind("qdlbanr: failed file operation, error 100", 0), 0u) << after;
  EXPECT_TRUE(EndsWith(after, "FLH00002.BBS (" + board.HeaderPath(2) + ")\r\n")) << after;
  EXPECT_EQ(after.find('\x1B'), std::string::npos) << after;
  EXPECT_LT(r.out.find(AreaLine(2)), at);
}

// Resized during the run: made smaller than 80 by 25 while area 31 is
// read, the terminal is reset and cleared once and gets plain lines; made
// large again while area 33 is read, it gets the whole screen back, drawn
// at its new size, and is restored below the last line at the end.
TEST_F(TerminalTest, AResizedTerminalFollowsItsSize) {
  const Board board = WriteAreas(34);
  // Areas 31 and 33 take a while: a quarter of a gigabyte of empty records
  // each, sparse.
  for (const int slow : {31, 33}) fs::resize_file(board.HeaderPath(slow), std::uintmax_t{256} << 20);
  int resized = 0;
  const auto resize = [](int terminal, int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(terminal, TIOCSWINSZ, &size);
  };
  const RunResult r = Run({}, 90, 30, {"TERM=xterm"}, [&](const std::string& out, int terminal) {
    if (resized == 0 && out.find(AreaLine(31)) != std::string::npos) {
      resize(terminal, 72, 22);
      resized = 1;
    } else if (resized == 1 && out.find(AreaLine(32) + "\r\n") != std::string::npos) {
      resize(terminal, 100, 30);
      resized = 2;
    }
  });
  ASSERT_EQ(r.exit_code, 0) << r.out;
  ASSERT_EQ(resized, 2) << r.out;
  const std::string reset = "\x1B[r\x1B[0m\x1B[H\x1B[2J";
  const std::size_t small = r.out.find(reset);
  ASSERT_NE(small, std::string::npos) << r.out;
  EXPECT_LT(r.out.find(AreaLine(31)), small);
  // Plain lines from there until the screen comes back.
  const std::size_t back = r.out.find('\x1B', small + reset.size());
  ASSERT_NE(back, std::string::npos) << r.out;
  const std::string plain = r.out.substr(small + reset.size(), back - small - reset.size());
  EXPECT_EQ(plain.rfind(AreaLine(32) + "\r\n", 0), 0u) << plain;
  // The whole screen again: cleared, the header on row 1, area 34's line.
  const std::string redrawn = r.out.substr(back);
  EXPECT_EQ(redrawn.rfind("\x1B[0;37;40m\x1B[H\x1B[2J\x1B[1;1H\xE2\x96\xA0 Quendle File Area Banner Creator", 0),
            0u)
      << redrawn;
  EXPECT_NE(redrawn.find(AreaLine(34)), std::string::npos) << redrawn;
  EXPECT_TRUE(EndsWith(r.out, "\x1B[r\x1B[0m\x1B[24;1H")) << redrawn;
}

}  // namespace
}  // namespace qdl::testing
