// A new operator's first mistakes on Linux, made with the built qdlbanr in
// an empty directory: the board's drive not mapped, the log on a drive
// that is not, no board at all. The console says what the board's own
// words say; standard error says once more what to change.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board_builder.h"
#include "run_program.h"

namespace qdl::testing {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    lines.push_back(text.substr(from, end - from));
  }
  if (from < text.size()) lines.push_back(text.substr(from));
  return lines;
}

RunResult RunIn(const std::string& cwd, std::vector<std::string> env) {
  RunOptions options;
  options.cwd = cwd;
  options.env = std::move(env);
  return RunProgram(options);
}

TEST(FirstMistakes, TheBoardsDriveIsNotMapped) {
  const std::string dir = MakeTempDir("qdl-first");
  const RunResult r = RunIn(dir, {"QDL=C:\\QDL"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "\xE2\x96\xA0 System Path Invalid.\n\xE2\x96\xA0 Please Change QDL Environment Variable.\n");
  EXPECT_EQ(Lines(r.err),
            (std::vector<std::string>{
                "qdlbanr: the configuration was looked for, in this order, as",
                "qdlbanr:   C:\\QDL\\CONFIG.1, the node's, in the system directory",
                "qdlbanr:   CONFIG.QDL in the current directory, " + dir,
                "qdlbanr:   C:\\QDL\\CONFIG.QDL, in the system directory",
                "qdlbanr: the board's drive C: stands for no directory of this system: set QDL_DRIVE_C to the "
                "directory that is its C:\\, e.g. QDL_DRIVE_C=/srv/bbs"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  RemoveTree(dir);
}

TEST(FirstMistakes, TheLogIsOnADriveThatIsNotMapped) {
  const std::string root = MakeTempDir("qdl-first");
  BoardPlan plan;
  plan.log_path = "C:\\LOGS\\QDL*N.LOG";
  AreaEntry area;
  area.name = "One";
  plan.areas = {area};
  const Board board = WriteBoard(root, plan);
  const RunResult r = RunIn(root, {"QDL=" + root + "/QDL"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "\xE2\x96\xA0 Invalid Log Path : C:\\LOGS\\QDL1.LOG\n");
  EXPECT_EQ(Lines(r.err), (std::vector<std::string>{
                              "qdlbanr: the board's drive C: stands for no directory of this system: set "
                              "QDL_DRIVE_C to the directory that is its C:\\, e.g. QDL_DRIVE_C=/srv/bbs"}));
  // Mapped, but the log's directory is not there.
  const RunResult mapped = RunIn(root, {"QDL=" + root + "/QDL", "QDL_DRIVE_C=" + root + "/c"});
  EXPECT_EQ(mapped.exit_code, 1);
  EXPECT_EQ(Lines(mapped.err),
            (std::vector<std::string>{
                "qdlbanr: Invalid Log Path : C:\\LOGS\\QDL1.LOG (" + root + "/c/LOGS/QDL1.LOG)",
                "qdlbanr: the log's directory C:\\LOGS\\ (" + root +
                    "/c/LOGS/) does not exist: make it, or set another log path in the configuration with "
                    "QDLSET.EXE"}));
  EXPECT_FALSE(Exists(board.BannerPath(1)));
  RemoveTree(root);
}

// The file base on a drive that stands for nothing here: the console
// passes each area over without a word, as the board's words do, and
// standard error names the drive and its variable once.
TEST(FirstMistakes, TheFileBaseIsOnADriveThatIsNotMapped) {
  const std::string root = MakeTempDir("qdl-first");
  BoardPlan plan;
  plan.file_base = "D:\\FILES\\";
  AreaEntry area;
  area.name = "One";
  plan.areas = {area, area, area};
  const Board board = WriteBoard(root, plan);
  const RunResult r = RunIn(root, {"QDL=" + root + "/QDL"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.find("\xE2\x96\xA0 One"), std::string::npos) << r.out;
  EXPECT_EQ(Lines(r.err), (std::vector<std::string>{
                              "qdlbanr: the board's drive D: stands for no directory of this system: set "
                              "QDL_DRIVE_D to the directory that is its D:\\, e.g. QDL_DRIVE_D=/srv/bbs"}));
  RemoveTree(root);
}

TEST(FirstMistakes, NoBoardAtAll) {
  const std::string dir = MakeTempDir("qdl-first");
  const RunResult r = RunIn(dir, {});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "\xE2\x96\xA0 CONFIG.QDL not found\n\xE2\x96\xA0 Use QDLSET.EXE to Create it\n");
  const std::vector<std::string> err = Lines(r.err);
  ASSERT_EQ(err.size(), 5u) << r.err;
  // The current directory is the system directory, upper-cased as the
  // board's programs do, found on disk as it is.
  EXPECT_EQ(err[2], "qdlbanr:   CONFIG.QDL in the current directory, " + dir);
  EXPECT_NE(err[3].find("(" + dir + "/CONFIG.QDL)"), std::string::npos) << err[3];
  EXPECT_EQ(err[4], "qdlbanr: QDL is not set, so the system directory is the current one: set QDL to the board's "
                    "system directory, the one that holds CONFIG.QDL");
  EXPECT_TRUE(std::filesystem::is_empty(dir));

  // A current directory whose name holds control bytes: shown as the
  // reports show them, never given to the terminal.
  const std::string odd = dir + "/bbs\x1B]0;owned\x07";
  std::filesystem::create_directory(odd);
  const RunResult shown = RunIn(odd, {});
  EXPECT_EQ(Lines(shown.err)[2], "qdlbanr:   CONFIG.QDL in the current directory, " + dir + "/bbs\\x1B]0;owned\\x07");
  EXPECT_EQ(shown.err.find('\x1B'), std::string::npos);
  EXPECT_EQ(shown.err.find('\x07'), std::string::npos);
  RemoveTree(dir);
}

}  // namespace
}  // namespace qdl::testing
