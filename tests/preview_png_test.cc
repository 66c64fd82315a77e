// Pictures of banners: qdlview --png decoded pixel by pixel, and the page
// of qdlview --html as headless Chromium draws it, checked cell by cell
// against the picture: the same glyphs of the same font, in cells 9 pixels
// wide whose ninth column is the VGA's; and qdlbanr's preview page on a
// phone's width, its banners scaled to fit, its index first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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

// A picture of a page of dir as headless Chromium draws it in a window of
// width by height pixels; empty when it could not be taken.
DecodedPng Screenshot(const std::string& chromium, const std::string& dir, const std::string& page, int width,
                      int height) {
  std::vector<std::string> args = {"--headless", "--disable-gpu", "--no-first-run",
                                   "--disable-background-networking", "--disable-component-update",
                                   "--disable-sync", "--hide-scrollbars", "--force-device-scale-factor=1",
                                   "--force-color-profile=srgb", "--user-data-dir=" + dir + "/profile",
                                   "--screenshot=" + dir + "/shot.png",
                                   "--window-size=" + std::to_string(width) + "," + std::to_string(height)};
  if (geteuid() == 0) args.push_back("--no-sandbox");
  args.push_back("file://" + dir + "/" + page);
  const RunResult shot = RunTool(chromium, args, {"HOME=" + dir});
  EXPECT_EQ(shot.exit_code, 0) << shot.err;
  DecodedPng png = DecodePng(ReadFile(dir + "/shot.png"));
  EXPECT_FALSE(png.rgb.empty()) << shot.err;
  return png;
}

// Where the pixels of a colour lie in a picture: the first in reading
// order (top row first, then from the left) and the right-most. A page
// scaled down draws a glyph's pixels blended with the background: near
// takes a pixel of the colour's hue, more or less bright, for it.
struct Found {
  int first_x = -1, first_y = -1;
  int right = -1;
};
bool Near(const Rgb& pixel, const Rgb& colour) {
  // The colour times a brightness from 0.3 to 1, each channel within 24.
  for (int k = 30; k <= 100; ++k) {
    const auto channel = [k](std::uint8_t c) { return c * k / 100; };
    if (std::abs(pixel.R - channel(colour.R)) <= 24 && std::abs(pixel.G - channel(colour.G)) <= 24 &&
        std::abs(pixel.B - channel(colour.B)) <= 24) {
      return true;
    }
  }
  return false;
}
Found FindColour(const DecodedPng& png, const Rgb& colour, bool near = false) {
  Found found;
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      if (near ? !Near(png.At(x, y), colour) : !(png.At(x, y) == colour)) continue;
      if (found.first_y < 0) {
        found.first_x = x;
        found.first_y = y;
      }
      found.right = std::max(found.right, x);
    }
  }
  return found;
}

TEST(PreviewPngTest, PngOfABannerHasItsGlyphsAndColours) {
  const std::string dir = MakeTempDir("qdl-png");
  WriteFile(dir + "/blocks.asc", kBlocks);
  const RunResult r = RunTool(QDLVIEW_BINARY, {"--png", dir + "/blocks.png", dir + "/blocks.asc"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const DecodedPng png = DecodePng(ReadFile(dir + "/blocks.png"));
  ASSERT_FALSE(png.rgb.empty());
  EXPECT_EQ(png.width, 720);
  EXPECT_EQ(png.height, 16);
  for (int y = 0; y < kGlyphHeight; ++y) {
    EXPECT_EQ(png.At(2 * kHtmlCellWidth + 3, y), kVgaPalette[14]);  // column 3, a full block
    EXPECT_EQ(png.At(3 * kHtmlCellWidth - 1, y), kVgaPalette[14]);  // its ninth column
    EXPECT_EQ(png.At(4 * kHtmlCellWidth + 3, y), kVgaPalette[2]);   // column 5, a blank on green
    EXPECT_EQ(png.At(6 * kHtmlCellWidth + 3, y), kVgaPalette[0]);   // column 7, the screen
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
    int width = 720;
    int height = 16;  // times the scale
  };
  const Case cases[] = {
      {{}, 1, 4},
      {{"--scale", "2"}, 2, 4},
      {{"--scale=4", "--ice"}, 4, 12},
      {{"--cell", "8"}, 1, 4, 640},
      {{"--cell=8", "--dos-aspect", "--scale", "4"}, 4, 4, 640, 19},  // 16 * 4 * 1.2 = 76.8
      {{"--dos-aspect"}, 1, 4, 720, 22},                              // 16 * 1.35 = 21.6
  };
  for (const Case& c : cases) {
    std::string command = "exec \"$0\" --png -";
    for (const std::string& o : c.options) command += " " + o;
    command += " - < " + dir + "/a.asc";
    const RunResult r = RunTool("/bin/sh", {"-c", command, QDLVIEW_BINARY});
    ASSERT_EQ(r.exit_code, 0) << command << ": " << r.err;
    const DecodedPng png = DecodePng(r.out);
    ASSERT_FALSE(png.rgb.empty()) << command;
    EXPECT_EQ(png.width, c.width * c.scale) << command;
    EXPECT_EQ(png.height, c.height * c.scale + (c.height == 19 ? 1 : 0)) << command;
    for (int y = 0; y < png.height; ++y) {
      // The glyph's row that the picture's row shows: stretched 1.2 times
      // (8-pixel cells) or 1.35 times (9) for the DOS aspect.
      const bool stretched = c.height != 16;
      const int square = !stretched ? y : (c.width == 640 ? y * 5 / 6 : y * 20 / 27);
      const int glyph_row = square / c.scale;
      for (int x = 0; x < (c.width / 80) * c.scale; ++x) {
        const bool set = x / c.scale < kGlyphWidth && (kVgaFont['A'][glyph_row] & (0x80 >> (x / c.scale))) != 0;
        ASSERT_EQ(png.At(x, y), kVgaPalette[set ? 15 : c.background]) << command << " at " << x << "," << y;
      }
    }
  }
  for (const std::vector<std::string>& refused :
       {std::vector<std::string>{"--png", dir + "/x.png", "--scale", "5", dir + "/a.asc"},
        {"--png", dir + "/x.png", "--cell", "10", dir + "/a.asc"},
        {"--scale", "2", dir + "/a.asc"}, {"--ice", dir + "/a.asc"}, {"--cell", "8", dir + "/a.asc"},
        {"--html", "--dos-aspect", dir + "/a.asc"}}) {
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

  const DecodedPng screen = Screenshot(chromium, dir, "page.html", 760, 600);
  ASSERT_FALSE(screen.rgb.empty());

  // The pixel (x, y) of cell (column, row) of the file-th screen, all but
  // the pixel 1-based; the index of the two files comes first, and the
  // first screen has one row.
  const auto at = [&](int file, int column, int row, int x, int y) {
    const int index = kHtmlTitleHeight + 2 * kHtmlIndexLineHeight + kHtmlGap;
    const int top = kHtmlMargin + index + (file - 1) * (kHtmlTitleHeight + 1 * kHtmlCellHeight + kHtmlGap) +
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

  // Every cell of the banner is the picture's, pixel for pixel, its ninth
  // column too: the eighth repeated for 0xC0 to 0xDF (the box's lines join
  // across the cells), the background otherwise.
  const std::vector<ScreenRow> rows = LayOutDisplayFile(ReadFile(banner));
  ASSERT_EQ(png.height, static_cast<int>(rows.size()) * kGlyphHeight);
  ASSERT_EQ(png.width, kScreenColumns * kHtmlCellWidth);
  int differing = 0;
  for (int row = 1; row <= static_cast<int>(rows.size()); ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const ConsoleCell cell = rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
      for (int y = 0; y < kGlyphHeight; ++y) {
        const int line = (row - 1) * kGlyphHeight + y;
        for (int x = 0; x < kHtmlCellWidth; ++x) {
          differing += at(2, column, row, x, y) == png.At((column - 1) * kHtmlCellWidth + x, line) ? 0 : 1;
        }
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

// qdlbanr's preview page on a phone, 400 pixels wide: each banner whole,
// scaled to the page's width (not cut at its 42nd column), below the index
// of the areas, which comes first in the page itself. On a page with room
// for two screens the banner is twice the picture, pixel for pixel.
TEST(PreviewPngTest, ThePreviewPageFitsAPhoneAndIsPixelExactTwiceAsLarge) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "no chromium on this machine (set QDL_CHROMIUM to one)";
  const std::string dir = MakeTempDir("qdl-phone");
  BoardPlan plan;
  for (const char* name : {"Utilities", "Games"}) {
    AreaEntry area;
    area.name = name;
    area.files = std::vector<FileEntry>{FileEntry{"A.ZIP", 4096, 7, false, "Ann", "Annie"}};
    plan.areas.push_back(area);
  }
  const Board board = WriteBoard(dir + "/board", plan);
  RunOptions options;
  options.args = {"--preview=" + dir + "/page.html"};
  options.env = {"QDL=" + dir + "/board/QDL"};
  const RunResult run = RunProgram(options);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string page = ReadFile(dir + "/page.html");
  EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
            std::string::npos);
  // The index before the first section in the page's own order.
  ASSERT_NE(page.find("<nav>"), std::string::npos);
  EXPECT_LT(page.find("<nav>"), page.find("<section id=\"area-1\">"));

  const Rgb border = kVgaPalette[11];  // the box's default colour, light cyan
  const Rgb link = {0x88, 0xCC, 0xFF};  // the index's links
  const DecodedPng phone = Screenshot(chromium, dir, "page.html", 400, 900);
  ASSERT_FALSE(phone.rgb.empty());
  const Found box = FindColour(phone, border, /*near=*/true);
  ASSERT_GE(box.first_y, 0) << "no banner on the page";
  // The box's right side (column 79 of 80) stands inside the window, near
  // its right edge: the whole banner, at the page's width.
  EXPECT_LT(box.right, 400 - kHtmlMargin) << "the banner is cut";
  EXPECT_GT(box.right, 400 - 3 * kHtmlMargin) << "the banner is not at the page's width";
  EXPECT_GE(box.first_x, kHtmlMargin);
  const Found index = FindColour(phone, link, /*near=*/true);
  ASSERT_GE(index.first_y, 0) << "no index on the page";
  EXPECT_LT(index.first_y, box.first_y) << "the index is not above the banners";

  // Twice as large, pixel for pixel, where the page has room for it: the
  // picture of the banner that a run writes, as the preview showed it.
  options.args.clear();
  const RunResult written = RunProgram(options);
  ASSERT_EQ(written.exit_code, 0) << written.err;
  const RunResult picture =
      RunTool(QDLVIEW_BINARY, {"--png", dir + "/banner.png", "--scale", "2", board.BannerPath(1)});
  ASSERT_EQ(picture.exit_code, 0) << picture.err;
  const DecodedPng png = DecodePng(ReadFile(dir + "/banner.png"));
  ASSERT_FALSE(png.rgb.empty());
  const DecodedPng wide = Screenshot(chromium, dir, "page.html", 2 * kScreenColumns * kHtmlCellWidth + 40, 900);
  ASSERT_FALSE(wide.rgb.empty());
  const Found in_png = FindColour(png, border);
  const Found on_page = FindColour(wide, border);
  ASSERT_GE(in_png.first_y, 0);
  ASSERT_GE(on_page.first_y, 0);
  const int dx = on_page.first_x - in_png.first_x;
  const int dy = on_page.first_y - in_png.first_y;
  ASSERT_GE(dx, 0);
  ASSERT_GE(dy, 0);
  ASSERT_LE(dx + png.width, wide.width);
  ASSERT_LE(dy + png.height, wide.height) << "a taller window is needed";
  int differing = 0;
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      if (wide.At(dx + x, dy + y) == png.At(x, y)) continue;
      if (++differing <= 4) ADD_FAILURE() << "pixel " << x << "," << y << " (cell " << x / 18 + 1 << "," << y / 32 + 1 << ")";
    }
  }
  EXPECT_EQ(differing, 0) << "pixels of the banner twice as large differ from the picture's";
  RemoveTree(dir);
}

#ifdef QDL_SAMPLE_BOARD_BINARY
// The README's picture is the sample board's first banner as qdlview
// draws it, run at the time the Makefile's readme-picture gives it.
TEST(ReadmePicture, IsTheSampleBoardsBanner) {
  const std::string dir = MakeTempDir("qdl-readme");
  const RunResult made = RunTool(QDL_SAMPLE_BOARD_BINARY, {dir + "/board"});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  RunOptions options;
  options.cwd = dir + "/board";
  options.env = {"QDL_DRIVE_C=" + dir + "/board", "QDL=C:\\QDL", "QDL_FIXED_TIME=2025-01-14 12:00:00"};
  const RunResult run = RunProgram(options);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const RunResult picture =
      RunTool(QDLVIEW_BINARY, {"--png", dir + "/banner.png", dir + "/board/FILES/AREA1/FL00001.ASC"});
  ASSERT_EQ(picture.exit_code, 0) << picture.err;
  const DecodedPng made_now = DecodePng(ReadFile(dir + "/banner.png"));
  const DecodedPng in_readme = DecodePng(ReadFile(std::string(QDL_SOURCE_DIR) + "/doc/banner.png"));
  ASSERT_FALSE(made_now.rgb.empty());
  EXPECT_TRUE(made_now.width == in_readme.width && made_now.height == in_readme.height &&
              made_now.rgb == in_readme.rgb)
      << "doc/banner.png is not the sample board's banner as qdlview draws it now: make readme-picture";
  RemoveTree(dir);
}
#endif

}  // namespace
}  // namespace qdl::testing
