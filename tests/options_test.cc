// --help, --version and unknown --options of the built qdlbanr: answered
// before anything is read or written, in an empty directory as on a board.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "board_builder.h"
#include "platform/system.h"
#include "run_program.h"

namespace qdl::testing {
namespace {

namespace fs = std::filesystem;

TEST(OptionsTest, HelpAndVersionInAnEmptyDirectoryCreateNothing) {
  const std::string dir = MakeTempDir("qdl-empty");
  for (const char* option : {"--help", "-h", "--version"}) {
    RunOptions options;
    options.args = {"-FROM2", option};
    options.cwd = dir;
    options.env = {"QDL=" + dir + "/nowhere", "QDL_DRIVE_C=" + dir};
    const RunResult r = RunProgram(options);
    EXPECT_EQ(r.exit_code, 0) << option;
    EXPECT_EQ(r.err, "") << option;
    EXPECT_TRUE(r.out.starts_with(std::string(option) == "--version" ? "qdlbanr 2" : "Usage: qdlbanr"))
        << r.out;
    // Lines for a person end as the system's do (CR LF on Windows).
    EXPECT_TRUE(r.out.ends_with(kSystemLineEnd)) << r.out;
    EXPECT_EQ(SystemLines(r.out), r.out) << option;
    EXPECT_TRUE(fs::is_empty(dir)) << option;
  }
  RemoveTree(dir);
}

TEST(OptionsTest, AnUnknownOptionOnABoardEndsWithTwoAndChangesNothing) {
  const std::string root = MakeTempDir("qdl-board");
  BoardPlan plan;
  AreaEntry area;
  area.name = "One";
  area.files = std::vector<FileEntry>{FileEntry{"A.ZIP", 2048, 3}};
  plan.areas = {area};
  const Board board = WriteBoard(root, plan);
  const auto before = Tree(root);
  for (const auto& [option, nearest] : {std::pair<std::string, std::string>{"--bogus", ""},
                                        {"--from=5", ""},
                                        {"--HELP", " (did you mean --help?)"},
                                        {"--dry-run", " (did you mean --preview?)"}}) {
    RunOptions options;
    options.args = {"-FROM1", option, "--help"};
    options.env = {"QDL=" + root + "/QDL"};
    const RunResult r = RunProgram(options);
    EXPECT_EQ(r.exit_code, 2) << option;
    EXPECT_EQ(r.out, "") << option;
    EXPECT_EQ(r.err, "qdlbanr: unknown option '" + option + "'" + nearest + "; see 'qdlbanr --help'" +
                         std::string(kSystemLineEnd));
  }
  EXPECT_EQ(Tree(root), before);  // no banner, no log
  EXPECT_FALSE(Exists(board.BannerPath(1)));
  EXPECT_FALSE(Exists(board.LogPath(1)));
  RemoveTree(root);
}

}  // namespace
}  // namespace qdl::testing
