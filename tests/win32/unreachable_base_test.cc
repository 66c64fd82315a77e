// A file base the run cannot reach: on a drive letter that does not exist
// for the run (a drive mapped in another logon, as a scheduled task that
// runs whether the user is logged on or not meets it), or on a share that
// cannot be reached. The board's words pass each area over in silence;
// standard error names the drive or the share once, with what to use.
#include <gtest/gtest.h>
#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

#include "board_builder.h"
#include "run_program.h"
#include "test_env.h"

namespace qdl::testing {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A drive letter that this process does not have.
char MissingDrive() {
  const DWORD drives = GetLogicalDrives();
  for (char letter = 'Q'; letter <= 'Y'; ++letter) {
    if ((drives >> (letter - 'A') & 1u) == 0) return letter;
  }
  return 0;
}

TEST(WindowsUnreachableBase, TheDriveOrTheShareIsNamedOnce) {
  const char drive = MissingDrive();
  ASSERT_NE(drive, 0);
  const std::string letter(1, drive);
  const struct {
    std::string file_base;
    std::string said;  // what stderr's one line begins with
  } cases[] = {
      {letter + ":\\FILES\\", "qdlbanr: the board's drive " + letter + ": does not exist for this run"},
      {"\\\\QDLNOSERVER\\BBS\\FILES\\", "qdlbanr: the share \\\\QDLNOSERVER\\BBS cannot be reached"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file_base);
    const TempDir dir("qdl-unreachable");
    BoardPlan plan;
    plan.file_base = c.file_base;
    plan.make_area_directories = false;
    AreaEntry area;
    area.name = "One";
    plan.areas = {area, area, area};
    WriteBoard(dir.path(), plan);
    RunOptions options;
    options.env = {"QDL=" + dir.path() + "/QDL"};
    options.cwd = dir.path();
    const RunResult r = RunProgram(options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.find("\xFE One"), std::string::npos) << r.out;
    const std::vector<std::string> lines = Lines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(lines[0].rfind(c.said, 0), 0u) << lines[0];
  }
}

}  // namespace
}  // namespace qdl::testing
