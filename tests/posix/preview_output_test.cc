// Where the operator's outputs go on Linux: a preview's page (and the
// viewer's picture) to a device of the test's own, under a file-size
// limit, with a name of the longest length, and from a board whose
// directory holds a byte from 0x80.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "board_builder.h"
#include "run_program.h"

namespace qdl::testing {
namespace {

namespace fs = std::filesystem;

// The names in a directory, sorted.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Whether text is UTF-8 throughout (no stray byte of another code page).
bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4                 ? 4
                                                                              : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<std::uint8_t>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

class PreviewOutput : public ::testing::Test {
 protected:
  PreviewOutput() {
    BoardPlan plan;
    AreaEntry area;
    area.name = "Utilities";
    area.files = std::vector<FileEntry>{{"PKZ204G.EXE", 202574, 412, false, "Mary", "Keeper"}};
    plan.areas = {area, area};
    board_ = WriteBoard(root_ + "/board", plan);
  }
  ~PreviewOutput() override { RemoveTree(root_); }

  RunOptions Options(std::vector<std::string> args) const {
    RunOptions options;
    options.args = std::move(args);
    options.env = {"QDL=" + board_.root + "/QDL"};
    return options;
  }

  std::string root_ = MakeTempDir("qdl-output");
  Board board_;
};

// A device in the page's place (one that takes everything, of the test's
// own) gets the page and stays a device; so it does as the viewer's
// picture.
TEST_F(PreviewOutput, APageToADeviceGoesIntoTheDevice) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to make a device node";
  struct statvfs vfs {};
  ASSERT_EQ(statvfs(root_.c_str(), &vfs), 0);
  if ((vfs.f_flag & ST_NODEV) != 0) GTEST_SKIP() << "the temporary directory's file system takes no devices";
  const std::string null = root_ + "/null";
  ASSERT_EQ(mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  const RunResult preview = RunProgram(Options({"--preview=" + null}));
  EXPECT_EQ(preview.exit_code, 0) << preview.err;
  EXPECT_NE(preview.out.find("\xE2\x96\xA0 Utilities"), std::string::npos) << preview.out;
#ifdef QDL_HAVE_PNG
  RunOptions view;
  view.program = QDLVIEW_BINARY;
  view.args = {"--png", null, board_.BannerPath(1)};
  WriteFile(board_.BannerPath(1), "\x0B" "b0eHello\r\n");
  const RunResult picture = RunProgram(view);
  EXPECT_EQ(picture.exit_code, 0) << picture.err;
#endif
  struct stat st {};
  ASSERT_EQ(lstat(null.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(st.st_rdev, makedev(1, 3));
  EXPECT_EQ(Names(root_), (std::vector<std::string>{"board", "null"}));
}

// Under `ulimit -f 8` (8 KiB) the page cannot be written whole: the
// preview ends with the failed write's code, and the old page stays as
// it was, with nothing beside it.
TEST_F(PreviewOutput, APageThatCannotBeWrittenEndsThePreviewWithItsCode) {
  const std::string page = root_ + "/tonight.html";
  WriteFile(page, "yesterday's page");
  RunOptions options = Options({"-c", "ulimit -f 8 && exec \"$0\" --preview=\"$1\"", QDLBANR_BINARY, page});
  options.program = "/bin/sh";
  const RunResult r = RunProgram(options);
  EXPECT_EQ(r.exit_code, 112) << r.out << r.err;
  EXPECT_NE(r.err.find("qdlbanr: failed file operation, error 112 (disk full): " + page + "\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(ReadFile(page), "yesterday's page");
  EXPECT_EQ(Names(root_), (std::vector<std::string>{"board", "tonight.html"}));
}

// A page of the longest name a directory takes is written like any
// other; a board in a directory with a byte from 0x80 has it on the page
// as the board's code page shows it, and the page stays UTF-8.
TEST_F(PreviewOutput, LongNamesAndTheBoardsOwnBytes) {
  const std::string page = root_ + "/" + std::string(250, 'p') + ".html";
  const RunResult longest = RunProgram(Options({"--preview=" + page}));
  EXPECT_EQ(longest.exit_code, 0) << longest.err;
  EXPECT_TRUE(Exists(page));

  fs::rename(board_.root + "/QDL", board_.root + "/QDL\x8E");
  RunOptions options = Options({"--preview=" + root_ + "/page.html"});
  options.env = {"QDL_DRIVE_C=" + board_.root, "QDL=C:\\QDL\x8E"};
  const RunResult r = RunProgram(options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string shown = ReadFile(root_ + "/page.html");
  EXPECT_TRUE(IsUtf8(shown));
  // The board's path and the directory it stands for here.
  EXPECT_NE(shown.find("C:\\QDL\xC3\x84\\ (" + board_.root + "/QDL\xC3\x84/)"), std::string::npos);
}

}  // namespace
}  // namespace qdl::testing
