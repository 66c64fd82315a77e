// qdlbanr.exe started without standard handles, as the Task Scheduler or a
// service wrapper may start it (detached: no console, no handles), or with
// some of them null: the run goes to its end, its lines going nowhere,
// and writes every banner and its log as any run does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_builder.h"
#include "run_program.h"

namespace qdl::testing {
namespace {

TEST(DetachedRun, WithoutStandardHandlesTheRunGoesToItsEnd) {
  TempDir root("qdl-detached");
  BoardPlan plan;
  for (const char* name : {"One", "Two"}) {
    AreaEntry area;
    area.name = name;
    area.files = std::vector<FileEntry>(3, FileEntry{});
    plan.areas.push_back(area);
  }
  plan.areas.back().files.reset();  // a report on the console and in the log
  const Board board = WriteBoard(root.path(), plan);
  const std::vector<std::vector<int>> cases = {{0, 1, 2}, {1}, {1, 2}, {2}};
  for (const std::vector<int>& closed : cases) {
    SCOPED_TRACE("closed " + std::to_string(closed.size()) + " from " + std::to_string(closed[0]));
    RemoveTree(board.LogPath(1));
    RemoveTree(board.BannerPath(1));
    RunOptions options;
    options.env = {"QDL=" + root.path() + "\\QDL"};
    options.cwd = root.path();
    options.closed_streams = closed;
    const RunResult r = RunProgram(options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(ReadFile(board.BannerPath(1)).find("One"), std::string::npos);
    const std::vector<std::string> log = CrLfLines(ReadFile(board.LogPath(1)));
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[2], "> 07:08:09  QDLBANR WIN32 Activated");
    EXPECT_TRUE(log[3].ends_with("FLH00002.BBS not found.")) << log[3];
    EXPECT_EQ(log[4], "> 07:08:09  QDLBANR WIN32 Deactivated");
  }
}

}  // namespace
}  // namespace qdl::testing
