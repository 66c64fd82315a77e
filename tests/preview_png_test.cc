// Pictures of banners: qdlview --png decoded pixel by pixel, and the page
// of qdlview --html as headless Chromium draws it, checked cell by cell
// against the picture: the same glyphs of the same font, in cells 9 pixels
// wide whose ninth column is the VGA's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board_builder.h"
#include "png_decode.h"
#include "run_program.h"
#include "view/html_preview.h"
#include "view/screen_layout.h"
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

// Standard input in, the picture on standard output, --scale and --ice:
// "A" white on a background with bit 7 set (0xCF: blinking on red, or
// bright red with iCE colours).
TEST(PreviewPngTest, ScaleIceAndStandardStreams) {
  const std::string dir = MakeTempDir("qdl-png");
  WriteFile(dir + "/a.asc", "\x0B" "bcfA\r\n");
  struct Case {
    std::vector<std::string> options;
    int scale;
    int background;
  };
  const Case cases[] = {
      {{}, 1, 4},
      {{"--scale", "2"}, 2, 4},
      {{"--scale=4", "--ice"}, 4, 12},
  };
  for (const Case& c : cases) {
    std::string command = "exec \"$0\" --png -";
    for (const std::string& o : c.options) command += " " + o;
    command += " - < " + dir + "/a.asc";
    const RunResult r = RunTool("/bin/sh", {"-c", command, QDLVIEW_BINARY});
    ASSERT_EQ(r.exit_code, 0) << command << ": " << r.err;
    const DecodedPng png = DecodePng(r.out);
    ASSERT_FALSE(png.rgb.empty()) << command;
    EXPECT_EQ(png.width, 640 * c.scale) << command;
    EXPECT_EQ(png.height, 16 * c.scale) << command;
    for (int y = 0; y < png.height; ++y) {
      for (int x = 0; x < kGlyphWidth * c.scale; ++x) {
        const bool set = (kVgaFont['A'][y / c.scale] & (0x80 >> (x / c.scale))) != 0;
        ASSERT_EQ(png.At(x, y), kVgaPalette[set ? 15 : c.background]) << command << " at " << x << "," << y;
      }
    }
  }
  for (const std::vector<std::string>& refused :
       {std::vector<std::string>{"--png", dir + "/x.png", "--scale", "5", dir + "/a.asc"},
        {"--scale", "2", dir + "/a.asc"}, {"--ice", dir + "/a.asc"}}) {
    const RunResult r = RunTool(QDLVIEW_BINARY, refused);
    EXPECT_EQ(r.exit_code, 2) << refused[0];
    EXPECT_NE(r.err.find("see 'qdlview --help'"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(Exists(dir + "/x.png"));
  RemoveTree(dir);
}

TEST(PreviewPngTest, HtmlPageInChromiumDrawsTheGlyphsOfThePicture) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "no chromium on this machine (set QDL_CHROMIUM to one)";
  const std::string dir = MakeTempDir("qdl-html");
  WriteFile(dir + "/blocks.asc", kBlocks);
  const std::string banner = WriteBoardBanner(dir + "/board");
  const RunResult page = RunTool(QDLVIEW_BINARY, {"--html", dir + "/blocks.asc", banner});
  ASSERT_EQ(page.exit_code, 0) << page.err;
  WriteFile(dir + "/page.html", page.out);
  const RunResult picture = RunTool(QDLVIEW_BINARY, {"--png", dir + "/banner.png", banner});
  ASSERT_EQ(picture.exit_code, 0) << picture.err;
  const DecodedPng png = DecodePng(ReadFile(dir + "/banner.png"));
  ASSERT_FALSE(png.rgb.empty());

  std::vector<std::string> args = {"--headless", "--disable-gpu", "--no-first-run",
                                   "--disable-background-networking", "--disable-component-update",
                                   "--disable-sync", "--hide-scrollbars", "--force-device-scale-factor=1",
                                   "--force-color-profile=srgb", "--user-data-dir=" + dir + "/profile",
                                   "--screenshot=" + dir + "/shot.png", "--window-size=760,600"};
  if (geteuid() == 0) args.push_back("--no-sandbox");
  args.push_back("file://" + dir + "/page.html");
  const RunResult shot = RunTool(chromium, args, {"HOME=" + dir});
  ASSERT_EQ(shot.exit_code, 0) << shot.err;
  const DecodedPng screen = DecodePng(ReadFile(dir + "/shot.png"));
  ASSERT_FALSE(screen.rgb.empty()) << shot.err;

  // The pixel (x, y) of cell (column, row) of the file-th screen, all but
  // the pixel 1-based; the first screen has one row.
  const auto at = [&](int file, int column, int row, int x, int y) {
    const int top = kHtmlMargin + (file - 1) * (kHtmlTitleHeight + 1 * kHtmlCellHeight + kHtmlGap) +
                    kHtmlTitleHeight;
    return screen.At(kHtmlMargin + (column - 1) * kHtmlCellWidth + x, top + (row - 1) * kHtmlCellHeight + y);
  };
  const auto centre = [&](int file, int column, int row) {
    return at(file, column, row, kHtmlCellWidth / 2, kHtmlCellHeight / 2);
  };
  EXPECT_EQ(centre(1, 1, 1), kVgaPalette[14]);
  EXPECT_EQ(centre(1, 3, 1), kVgaPalette[14]);
  EXPECT_EQ(centre(1, 4, 1), kVgaPalette[2]);
  EXPECT_EQ(centre(1, 6, 1), kVgaPalette[2]);
  EXPECT_EQ(centre(1, 7, 1), kVgaPalette[0]);
  EXPECT_EQ(centre(1, 80, 1), kVgaPalette[0]);
  // The board's banner: no downloads, so the message is row 8 and the
  // system name row 10 (" │" then " ░▒▓█": the full block in column 7).
  EXPECT_EQ(centre(2, 4, 8), kVgaPalette[1]);
  EXPECT_EQ(centre(2, 77, 8), kVgaPalette[1]);
  EXPECT_EQ(centre(2, 7, 10), kVgaPalette[9]);
  EXPECT_EQ(centre(2, 80, 10), kVgaPalette[0]);

  // Every cell of the banner: its eight columns are the picture's, pixel
  // for pixel; the ninth repeats the eighth for 0xC0 to 0xDF (the box's
  // lines join across the cells) and is the background otherwise.
  const std::vector<ScreenRow> rows = LayOutDisplayFile(ReadFile(banner));
  ASSERT_EQ(png.height, static_cast<int>(rows.size()) * kGlyphHeight);
  int differing = 0;
  for (int row = 1; row <= static_cast<int>(rows.size()); ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const ConsoleCell cell = rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
      const bool repeats = cell.Char >= 0xC0 && cell.Char <= 0xDF;
      const Rgb background = kVgaPalette[static_cast<std::size_t>(BackgroundOf(cell.Attribute))];
      for (int y = 0; y < kGlyphHeight; ++y) {
        const int line = (row - 1) * kGlyphHeight + y;
        for (int x = 0; x < kGlyphWidth; ++x) {
          differing += at(2, column, row, x, y) == png.At((column - 1) * kGlyphWidth + x, line) ? 0 : 1;
        }
        const Rgb ninth = repeats ? png.At(column * kGlyphWidth - 1, line) : background;
        differing += at(2, column, row, kGlyphWidth, y) == ninth ? 0 : 1;
      }
      if (differing > 0) {
        ADD_FAILURE() << "cell " << column << "," << row << " (byte " << int{cell.Char}
                      << ") differs from the picture";
        differing = 0;
      }
    }
  }
  RemoveTree(dir);
}

}  // namespace
}  // namespace qdl::testing
