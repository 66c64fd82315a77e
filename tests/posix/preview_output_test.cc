// Where the operator's outputs go on Linux: a preview's page (and the
// viewer's picture) to a device of the test's own, under a file-size
// limit, with a name of the longest length, and from a board whose
// directory holds a byte from 0x80; the figures' document into the
// shell's redirection, into a directory where it cannot be made, and at
// the page's own file.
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

// The operator's `--stats=/dev/stdout >> nightly.txt 2>&1` (and "-"):
// the document is appended to nightly.txt with the run's own lines, and
// nothing that was in it is lost; so is the viewer's picture to
// /dev/stdout. The file stays the one the shell opened.
TEST_F(PreviewOutput, AStandardStreamIsWrittenIntoAsTheShellOpenedIt) {
  const std::string nightly = root_ + "/nightly.txt";
  for (const std::string& name : {std::string("/dev/stdout"), std::string("-")}) {
    SCOPED_TRACE(name);
    WriteFile(nightly, "last night's line\n");
    struct stat before {};
    ASSERT_EQ(stat(nightly.c_str(), &before), 0);
    RunOptions options = Options({"-c", "exec \"$0\" --stats=\"$1\" >> \"$2\" 2>&1", QDLBANR_BINARY, name, nightly});
    options.program = "/bin/sh";
    const RunResult r = RunProgram(options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string text = ReadFile(nightly);
    EXPECT_TRUE(text.starts_with("last night's line\n")) << text;
    EXPECT_NE(text.find("\xE2\x96\xA0 Utilities"), std::string::npos) << text;
    EXPECT_NE(text.find("\"document\": \"qdlbanr-stats\""), std::string::npos) << text;
    struct stat after {};
    ASSERT_EQ(stat(nightly.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
  EXPECT_EQ(Names(root_), (std::vector<std::string>{"board", "nightly.txt"}));
#ifdef QDL_HAVE_PNG
  WriteFile(nightly, "history\n");
  WriteFile(board_.BannerPath(1), "\x0B" "b0eHello\r\n");
  RunOptions view = Options({"-c", "exec \"$0\" --png /dev/stdout \"$1\" >> \"$2\"", QDLVIEW_BINARY,
                             board_.BannerPath(1), nightly});
  view.program = "/bin/sh";
  const RunResult picture = RunProgram(view);
  EXPECT_EQ(picture.exit_code, 0) << picture.err;
  const std::string text = ReadFile(nightly);
  EXPECT_TRUE(text.starts_with("history\n\x89PNG")) << text.substr(0, 16);
#endif
}

// A document that cannot be written keeps no banner from being written:
// the banners and the log are done, the document's failure is named on
// standard error, and the exit code (73) tells the night from a failed
// one.
TEST_F(PreviewOutput, ADocumentThatCannotBeWrittenLeavesTheBannersDone) {
  // Named as the system names it (UTF-8), its control bytes shown.
  const std::string missing = root_ + "/none\x1B[2J/\xC3\xA9t\xC3\xA9.json";
  const RunResult r = RunProgram(Options({"--stats=" + missing}));
  EXPECT_EQ(r.exit_code, 73) << r.out << r.err;
  EXPECT_NE(r.err.find("qdlbanr: failed file operation, error 3 (path not found): " + root_ +
                       "/none\\x1B[2J/\xC3\xA9t\xC3\xA9.json\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(ReadFile(board_.BannerPath(1)).find("Utilities"), std::string::npos);
  EXPECT_NE(ReadFile(board_.BannerPath(2)).find("Utilities"), std::string::npos);
  EXPECT_NE(ReadFile(board_.LogPath(1)).find("Deactivated"), std::string::npos);
}

// Two outputs at one file are refused before anything is read or
// written, whatever the names they are given by.
TEST_F(PreviewOutput, TwoOutputsAtOneFileAreRefused) {
  const std::string page = root_ + "/x";
  ASSERT_EQ(symlink("x", (root_ + "/y").c_str()), 0);
  for (const bool there : {false, true}) {
    if (there) WriteFile(page, "yesterday");
    for (const std::string& stats : {std::string("./x"), std::string("y"), page}) {
      SCOPED_TRACE(stats + (there ? ", there" : ", not there"));
      RunOptions options = Options({"--preview=x", "--stats=" + stats});
      options.cwd = root_;
      const RunResult r = RunProgram(options);
      EXPECT_EQ(r.exit_code, 2) << r.err;
      EXPECT_EQ(r.err, "qdlbanr: --stats and --preview name the same file; see 'qdlbanr --help'\n");
      EXPECT_EQ(there ? ReadFile(page) : std::string(), there ? "yesterday" : "");
      EXPECT_EQ(Exists(page), there);
    }
  }
}

}  // namespace
}  // namespace qdl::testing
