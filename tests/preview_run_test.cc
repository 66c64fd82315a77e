// qdlbanr --preview on boards made by the fixture builder: the board left
// byte for byte as it was, the page holding every banner as the run then
// writes it, and what a preview says when something stands in its way.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board_builder.h"
#include "fake_platform.h"
#include "host/board_files.h"
#include "run_program.h"
#include "test_env.h"

namespace qdl::testing {
namespace {

// The bytes of a data: URL's base64.
std::string DecodeBase64(std::string_view text) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    int v = -1;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    if (c >= '0' && c <= '9') v = c - '0' + 52;
    if (c == '+') v = 62;
    if (c == '/') v = 63;
    if (v < 0) continue;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

// The part of the page between the start of area n's section and its end.
std::string Section(const std::string& page, int area) {
  const std::size_t start = page.find("<section id=\"area-" + std::to_string(area) + "\">");
  if (start == std::string::npos) return {};
  return page.substr(start, page.find("</section>", start) - start);
}

// The banner bytes that a section carries in its data: URL.
std::string BannerOf(const std::string& section) {
  const std::string marker = "data:application/octet-stream;base64,";
  const std::size_t at = section.find(marker);
  if (at == std::string::npos) return {};
  const std::size_t start = at + marker.size();
  return DecodeBase64(section.substr(start, section.find('"', start) - start));
}

class PreviewRunTest : public ::testing::Test {
 protected:
  PreviewRunTest() {
    BoardPlan plan;
    plan.system_name = "The Harbour <BBS>";
    plan.use_alias_names = 1;
    AreaEntry utilities;
    utilities.name = "Utilities";
    utilities.age_check = 1;
    utilities.files = std::vector<FileEntry>{{"PKZ204G.EXE", 202574, 412, false, "Mary", "Keeper"},
                                             {"QEDIT.ZIP", 41231, 36, true, "Tom", "Timelord"}};
    utilities.message = "\x0B" "b1eArchivers for every caller\r\n";
    AreaEntry games;
    games.name = "  Games  ";
    AreaEntry undefined;
    AreaEntry lost;  // no file header file: reported
    lost.name = "Lost & Found";
    lost.files.reset();
    plan.areas = {utilities, games, undefined, lost};
    board_ = WriteBoard(root_ + "/board", plan);
    WriteFile(board_.BannerPath(2), "yesterday's banner\r\n");
    WriteFile(board_.LogPath(1), "> 06:00:00  another node's line\r\n");
  }
  ~PreviewRunTest() override { RemoveTree(root_); }

  RunResult Run(std::vector<std::string> args) const {
    RunOptions options;
    options.args = std::move(args);
    options.env = {"QDL=" + board_.root + "/QDL"};
    return RunProgram(options);
  }

  std::string root_ = MakeTempDir("qdl-preview");
  std::string page_ = root_ + "/tonight.html";
  Board board_;
};

TEST_F(PreviewRunTest, ChangesNothingOnTheBoardAndHoldsTheBannersTheRunWrites) {
  const auto before = Tree(board_.root);
  const RunResult preview = Run({"-FROM1", "--preview", page_});
  ASSERT_EQ(preview.exit_code, 0) << preview.err;
  EXPECT_EQ(Tree(board_.root), before);  // no banner, no hidden file, no log entry
  const std::string page = ReadFile(page_);
  EXPECT_EQ(Tree(root_).size(), before.size() + 2);  // the board's directory and the page

  // The same run for real, with the same console and the same banners.
  const RunResult run = Run({"-FROM1"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(preview.out, run.out);
  EXPECT_EQ(preview.err, run.err);
  for (const int area : {1, 2}) {
    SCOPED_TRACE("area " + std::to_string(area));
    const std::string banner = ReadFile(board_.BannerPath(area));
    EXPECT_EQ(CrLfLines(banner).size(), area == 1 ? 15u : 9u);
    EXPECT_EQ(BannerOf(Section(page, area)), banner);
  }
  EXPECT_EQ(Section(page, 3), "");  // no area is defined there

  // Titled by the board, dated by the run, headed and indexed by area.
  EXPECT_NE(page.find("<title>The Harbour &lt;BBS&gt;</title>"), std::string::npos);
  EXPECT_NE(page.find("05-Mar-2011 at 07:08:09"), std::string::npos);
  EXPECT_NE(Section(page, 2).find("<h2>Area 2: Games</h2>"), std::string::npos);
  for (const char* entry : {"<a href=\"#area-1\">Area 1: Utilities</a>", "<a href=\"#area-2\">Area 2: Games</a>",
                            "<a href=\"#area-4\">Area 4: Lost &amp; Found</a>"}) {
    EXPECT_NE(page.find(entry), std::string::npos) << entry;
  }
  // The area whose file list cannot be opened shows the run's report, and
  // no banner.
  const std::string lost = Section(page, 4);
  // Its bullet is drawn, and hidden from a screen reader.
  EXPECT_NE(lost.find("<span aria-hidden=\"true\">\xE2\x96\xA0</span> "), std::string::npos) << lost;
  EXPECT_NE(lost.find("FLH00004.BBS not found"), std::string::npos) << lost;
  EXPECT_EQ(BannerOf(lost), "");
}

TEST_F(PreviewRunTest, WhatStandsInTheWayEndsItAsItEndsARun) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string remove;  // a file of the board to take away first
    int exit_code;
    bool page;              // a page is written
    std::string in_page;    // and holds this
    std::string said;       // the console or standard error says this
  };
  const Case cases[] = {
      {"a page in a directory that is not there", {"--preview=" + root_ + "/none/page.html"}, "", 3, false, "",
       "failed file operation, error 3 (path not found)"},
      {"no area list", {"--preview", page_}, board_.SystemFile("FILES.QDL"), 1, true,
       "\xE2\x96\xA0 Exiting at Errorlevel 1", "FILES.QDL not found"},
      {"no constants", {"--preview", page_}, board_.SystemFile("CONSTANT.QDL"), 1, false, "", ""},
      {"no page named", {"--preview"}, "", 2, false, "",
       "qdlbanr: --preview needs the name of the page to write; see 'qdlbanr --help'"},
      {"two pages", {"--preview=" + page_, "--preview=" + page_}, "", 2, false, "", "--preview is given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string removed = c.remove.empty() ? "" : ReadFile(c.remove);
    if (!c.remove.empty()) RemoveTree(c.remove);
    const auto before = Tree(board_.root);
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.said), std::string::npos) << r.out << r.err;
    EXPECT_EQ(Tree(board_.root), before);
    ASSERT_EQ(Exists(page_), c.page);
    if (c.page) {
      EXPECT_NE(ReadFile(page_).find(c.in_page), std::string::npos);
    }
    EXPECT_EQ(Tree(root_).size(), before.size() + 1 + (c.page ? 1 : 0));  // nothing left beside
    if (!c.remove.empty()) WriteFile(c.remove, removed);
    RemoveTree(page_);
  }
}

// Where the run keeps yesterday's banner the preview says so: a banner a
// node holds so that it cannot be written, a directory in a banner's
// place (both passed over without a word), and a file list that cannot be
// read now (reported). The console is the run's, and each report stands
// in its own area's part only.
TEST_F(PreviewRunTest, WhereTheRunKeepsYesterdaysBannerThePreviewSaysKept) {
  BoardPlan plan;
  AreaEntry held, directory, unreadable, fine, no_list;
  held.name = "Held";
  directory.name = "Directory";
  unreadable.name = "Unreadable";
  fine.name = "Fine";
  no_list.name = "No list";
  no_list.files.reset();
  plan.areas = {held, directory, unreadable, fine, no_list};
  const Board board = WriteBoard(root_ + "/kept", plan);
  WriteFile(board.BannerPath(1), "held banner\r\n");
  std::filesystem::create_directory(board.BannerPath(2));
  WriteFile(board.BannerPath(3), "yesterday's banner\r\n");
  RemoveTree(board.HeaderPath(3));
  std::filesystem::create_directory(board.HeaderPath(3));
  // A node that reads area 1's banner and denies writing: passed over at
  // once here; Windows waits for such a holder (tests/win32/held_banner_test.cc),
  // so there the banner is left free and replaced.
#ifdef _WIN32
  constexpr bool kHeld = false;
#else
  constexpr bool kHeld = true;
#endif
  std::unique_ptr<OsFile> holder;
  if (kHeld) {
    const ScopedPlatform system(SystemPlatform());
    ASSERT_EQ(OpenFile(board.BannerPath(1), 0x20, &holder), 0);  // reads, denies writing
  }
  RunOptions options;
  options.env = {"QDL=" + board.root + "/QDL", "QDL_FIXED_TIME=2011-03-05 07:07:09"};
  options.args = {"--preview=" + page_};
  const auto before = Tree(board.root);
  const RunResult preview = RunProgram(options);
  ASSERT_EQ(preview.exit_code, 0) << preview.err;
  EXPECT_EQ(Tree(board.root), before);
  options.args = {};
  const RunResult run = RunProgram(options);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(preview.out, run.out);
  EXPECT_EQ(preview.err, run.err);
  EXPECT_EQ(ReadFile(board.BannerPath(1)) == "held banner\r\n", kHeld);
  EXPECT_TRUE(std::filesystem::is_directory(board.BannerPath(2)));
  EXPECT_EQ(ReadFile(board.BannerPath(3)), "yesterday's banner\r\n");

  const std::string page = ReadFile(page_);
  EXPECT_NE(page.find("05-Mar-2011 at 07:07:09"), std::string::npos);
  for (const int area : {1, 2, 3}) {
    SCOPED_TRACE("area " + std::to_string(area));
    if (area == 1 && !kHeld) continue;
    const std::string section = Section(page, area);
    EXPECT_NE(section.find("Kept: "), std::string::npos) << section;
    EXPECT_EQ(BannerOf(section), "");
    EXPECT_EQ(section.find("passes the area over") != std::string::npos, area != 3) << section;
  }
  // Each report in its own area's part.
  const struct {
    int area;
    const char* report;  // empty: none
  } reports[] = {{1, ""}, {2, ""}, {3, "FLH00003.BBS"}, {4, ""}, {5, "FLH00005.BBS not found"}};
  for (const auto& r : reports) {
    SCOPED_TRACE("area " + std::to_string(r.area));
    const std::string section = Section(page, r.area);
    const std::size_t first = section.find("class=\"report\"");
    EXPECT_EQ(first != std::string::npos, *r.report != '\0') << section;
    if (first != std::string::npos) {
      EXPECT_NE(section.find(r.report), std::string::npos) << section;
      EXPECT_EQ(section.find("class=\"report\"", first + 1), std::string::npos) << section;
    }
  }
  EXPECT_EQ(page.find("id=\"run\""), std::string::npos);
  // The banner the run writes, to download under its own name.
  const std::string written = Section(page, 4);
  EXPECT_EQ(BannerOf(written), ReadFile(board.BannerPath(4)));
  EXPECT_NE(written.find("<a download=\"FL00004.ASC\" href="), std::string::npos) << written;
}

}  // namespace
}  // namespace qdl::testing
