// Pictures of banners: qdlview --png decoded pixel by pixel, and the page
// of qdlview --html as headless Chromium draws it, checked cell by cell.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board_builder.h"
#include "png_decode.h"
#include "run_program.h"
#include "view/html_preview.h"
#include "view/vga_font.h"
#include "view/vga_palette.h"

namespace qdl::testing {
namespace {

// Yellow full blocks on red, blanks on green, then the screen's black.
const char kBlocks[] = "\x0B" "b4e\xDB\xDB\xDB\x0B" "b2f   \r\n";

// A board's own banner: the message bar blue, the footer's decoration
// light blue.
std::string WriteBoardBanner(const std::string& root) {
  BoardPlan plan;
  AreaEntry area;
  area.name = "Utilities";
  area.message = "Archivers for every caller\r\n";
  plan.areas = {area};
  plan.colour_scheme = std::string("\x0B" "b03\r\n\x0B" "b0f\r\n\x0B" "b1f\r\n\x0B" "b07\r\n"
                                   "\x0B" "b0b\r\n\x0B" "b0e\r\n\x0B" "b09\r\n\x0B" "b0a\r\n"
                                   "\x0B" "b08\r\n\x0B" "b0d\r\n");
  const Board board = WriteBoard(root, plan);
  RunOptions options;
  options.env = {"QDL=" + root + "/QDL"};
  const RunResult r = RunProgram(options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return board.BannerPath(1);
}

RunResult RunTool(const std::string& program, std::vector<std::string> args, std::vector<std::string> env = {}) {
  RunOptions options;
  options.program = program;
  options.args = std::move(args);
  options.env = std::move(env);
  return FinishProgram(StartProgram(options), 120);
}

std::string FindChromium() {
  if (const char* set = std::getenv("QDL_CHROMIUM"); set != nullptr && *set != '\0') return set;
  for (const char* name : {"/usr/bin/chromium", "/usr/bin/chromium-browser", "/usr/bin/google-chrome"}) {
    if (access(name, X_OK) == 0) return name;
  }
  return "";
}

TEST(PreviewPngTest, PngOfABannerHasItsGlyphsAndColours) {
  const std::string dir = MakeTempDir("qdl-png");
  WriteFile(dir + "/blocks.asc", kBlocks);
  const RunResult r = RunTool(QDLVIEW_BINARY, {"--png", dir + "/blocks.png", dir + "/blocks.asc"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const DecodedPng png = DecodePng(ReadFile(dir + "/blocks.png"));
  ASSERT_FALSE(png.rgb.empty());
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 16);
  for (int y = 0; y < kGlyphHeight; ++y) {
    EXPECT_EQ(png.At(2 * kGlyphWidth + 3, y), kVgaPalette[14]);  // column 3, a full block
    EXPECT_EQ(png.At(4 * kGlyphWidth + 3, y), kVgaPalette[2]);   // column 5, a blank on green
    EXPECT_EQ(png.At(6 * kGlyphWidth + 3, y), kVgaPalette[0]);   // column 7, the screen
  }
  RemoveTree(dir);
}

TEST(PreviewPngTest, HtmlPageInChromiumShowsTheColoursOfKnownCells) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "no chromium on this machine (set QDL_CHROMIUM to one)";
  const std::string dir = MakeTempDir("qdl-html");
  WriteFile(dir + "/blocks.asc", kBlocks);
  const std::string banner = WriteBoardBanner(dir + "/board");
  const RunResult page = RunTool(QDLVIEW_BINARY, {"--html", dir + "/blocks.asc", banner});
  ASSERT_EQ(page.exit_code, 0) << page.err;
  WriteFile(dir + "/page.html", page.out);

  std::vector<std::string> args = {"--headless", "--disable-gpu", "--no-first-run",
                                   "--disable-background-networking", "--disable-component-update",
                                   "--disable-sync", "--hide-scrollbars", "--force-device-scale-factor=1",
                                   "--force-color-profile=srgb", "--user-data-dir=" + dir + "/profile",
                                   "--screenshot=" + dir + "/shot.png", "--window-size=760,600"};
  if (geteuid() == 0) args.push_back("--no-sandbox");
  args.push_back("file://" + dir + "/page.html");
  const RunResult shot = RunTool(chromium, args, {"HOME=" + dir});
  ASSERT_EQ(shot.exit_code, 0) << shot.err;
  const DecodedPng png = DecodePng(ReadFile(dir + "/shot.png"));
  ASSERT_FALSE(png.rgb.empty()) << shot.err;

  // The centre of cell (column, row) of the file-th screen, all 1-based;
  // the first screen has one row.
  const auto cell = [&](int file, int column, int row) {
    const int top = kHtmlMargin + (file - 1) * (kHtmlTitleHeight + 1 * kHtmlCellHeight + kHtmlGap) +
                    kHtmlTitleHeight;
    return png.At(kHtmlMargin + (column - 1) * kHtmlCellWidth + kHtmlCellWidth / 2,
                  top + (row - 1) * kHtmlCellHeight + kHtmlCellHeight / 2);
  };
  EXPECT_EQ(cell(1, 1, 1), kVgaPalette[14]);
  EXPECT_EQ(cell(1, 3, 1), kVgaPalette[14]);
  EXPECT_EQ(cell(1, 4, 1), kVgaPalette[2]);
  EXPECT_EQ(cell(1, 6, 1), kVgaPalette[2]);
  EXPECT_EQ(cell(1, 7, 1), kVgaPalette[0]);
  EXPECT_EQ(cell(1, 80, 1), kVgaPalette[0]);
  // The board's banner: no downloads, so the message is row 8 and the
  // system name row 10 (" │" then " ░▒▓█": the full block in column 7).
  EXPECT_EQ(cell(2, 4, 8), kVgaPalette[1]);
  EXPECT_EQ(cell(2, 77, 8), kVgaPalette[1]);
  EXPECT_EQ(cell(2, 7, 10), kVgaPalette[9]);
  EXPECT_EQ(cell(2, 80, 10), kVgaPalette[0]);
  RemoveTree(dir);
}

}  // namespace
}  // namespace qdl::testing
