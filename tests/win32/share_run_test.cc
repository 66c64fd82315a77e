// Runs of the built qdlbanr.exe on a board as Windows keeps it: with
// Windows' own share modes between the processes (two nodes sharing one
// log take turns with it; a banner a node holds is held_banner_test.cc's),
// and with the board's names in code page 437, control bytes among them.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "board_builder.h"
#include "run_program.h"

namespace qdl::testing {
namespace {

class WindowsShareRun : public ::testing::Test {
 protected:
  ~WindowsShareRun() override { RemoveTree(root_); }

  RunOptions Options(std::vector<std::string> env = {}) const {
    RunOptions options;
    options.env = std::move(env);
    options.env.push_back("QDL=" + root_ + "/QDL");
    options.cwd = root_;
    return options;
  }

  std::string root_ = MakeTempDir("qdl-share");
};

AreaEntry Area(const std::string& name, int files = 0) {
  AreaEntry a;
  a.name = name;
  a.files = std::vector<FileEntry>(static_cast<std::size_t>(files), FileEntry{});
  return a;
}

// A file base named with a byte from 0x80 (0x8E, the board's "\xC3\x84"):
// the banners go where the board's own programs find them, whatever the
// system's ANSI code page.
TEST_F(WindowsShareRun, TheBoardsNamesAreCodePage437) {
  BoardPlan plan;
  plan.areas = {Area("One")};
  plan.file_base = root_ + "\\FILES\x8E\\";
  WriteBoard(root_, plan);
  const std::wstring area = std::wstring(root_.begin(), root_.end()) + L"\\FILES\u00C4\\AREA1";
  ASSERT_TRUE(CreateDirectoryW(area.substr(0, area.size() - 6).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(area.c_str(), nullptr));
  const RunResult r = RunProgram(Options());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("\xFE One\r\n"), std::string::npos) << r.out;
  EXPECT_NE(GetFileAttributesW((area + L"\\FL00001.ASC").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Redirected output (a batch file's log) is the board's bytes, but a
// control byte in a name would act when the log is typed on a console:
// each is written as the stand-in 0xA8, NUL as a blank; the banner keeps
// the name as it is.
TEST_F(WindowsShareRun, ControlBytesInNamesReachRedirectedOutputAsStandIns) {
  const std::string name = std::string("Al\x1B[2J\x07\r\n\x7F\x1A\x01\x00\x8E\xFEpha", 18);
  BoardPlan plan;
  plan.areas = {Area(name)};
  const Board board = WriteBoard(root_, plan);
  const RunResult r = RunProgram(Options());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("\xFE Al\xA8[2J\xA8\xA8\xA8\xA8\xA8\xA8 \x8E\xFEpha\r\n"), std::string::npos) << r.out;
  for (const char c : r.out) {
    EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\r' || c == '\n') << "raw byte " << +c;
  }
  EXPECT_EQ(r.out.find("\r\r"), std::string::npos) << r.out;
  EXPECT_NE(ReadFile(board.BannerPath(1)).find(name), std::string::npos);
}

// The same for a report on standard error redirected into the batch
// file's log (2>&1): a log path holding ESC and BEL is no file name
// Windows takes, and the report that names it reaches the log with the
// stand-in where each stood, never the byte itself.
TEST_F(WindowsShareRun, ControlBytesInAReportOnStandardErrorReachItAsStandIns) {
  BoardPlan plan;
  plan.areas = {Area("One")};
  plan.log_path = root_ + "\\LOGS\\Q\x1B[2J\x07.LOG";
  WriteBoard(root_, plan);
  const RunResult r = RunProgram(Options());
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("Q\xA8[2J\xA8.LOG"), std::string::npos) << r.err;
  for (const char c : r.err) {
    EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\r' || c == '\n') << "raw byte " << +c;
  }
}

TEST_F(WindowsShareRun, TwoNodesShareOneLogSectionBySection) {
  BoardPlan plan;
  plan.log_path = root_ + "/LOGS/SHARED.LOG";
  for (int i = 1; i <= 120; ++i) plan.areas.push_back(Area("Area " + std::to_string(i), 200));
  plan.areas[1].files.reset();  // a log entry of its own in every section
  const Board board = WriteBoard(root_, plan);
  const std::string log = root_ + "/LOGS/SHARED.LOG";

  ASSERT_EQ(RunProgram(Options({"TASK=1"})).exit_code, 0);
  const std::string section = ReadFile(log);
  const std::string banner = ReadFile(board.BannerPath(120));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    RemoveTree(log);  // both nodes may race to create it
    const RunningProgram one = StartProgram(Options({"TASK=1"}));
    const RunningProgram two = StartProgram(Options({"TASK=2"}));
    const RunResult r1 = FinishProgram(one, 120);
    const RunResult r2 = FinishProgram(two, 120);
    EXPECT_EQ(r1.exit_code, 0) << r1.err;
    EXPECT_EQ(r2.exit_code, 0) << r2.err;
    EXPECT_EQ(ReadFile(log), section + section);
    EXPECT_EQ(ReadFile(board.BannerPath(120)), banner);
  }
}

}  // namespace
}  // namespace qdl::testing
