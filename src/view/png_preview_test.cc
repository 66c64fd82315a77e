#include "view/png_preview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "png_decode.h"
#include "view/vga_font.h"
#include "view/vga_palette.h"

namespace qdl {
namespace {

using testing::DecodedPng;
using testing::DecodePng;

TEST(VgaFontTest, GlyphsOfTheConvertedFont) {
  for (int y = 0; y < kGlyphHeight; ++y) {
    EXPECT_EQ(kVgaFont[0xDB][y], 0xFF) << "full block, row " << y;
    EXPECT_EQ(kVgaFont[' '][y], 0x00) << "blank, row " << y;
    EXPECT_EQ(kVgaFont[0x00][y], 0x00) << "0x00 shows as a blank, row " << y;
  }
  // The lines of the box run from the top of a cell to its bottom, so that
  // they join; the double line fills the cell's width.
  for (int y = 0; y < kGlyphHeight; ++y) EXPECT_NE(kVgaFont[0xB3][y], 0) << "vertical line, row " << y;
  int full_rows = 0;
  for (int y = 0; y < kGlyphHeight; ++y) full_rows += kVgaFont[0xCD][y] == 0xFF ? 1 : 0;
  EXPECT_EQ(full_rows, 2) << "double horizontal line";
  // Every other glyph draws something, and no two printable ones are alike.
  for (int b = 0x21; b < 0x7F; ++b) {
    int bits = 0;
    for (int y = 0; y < kGlyphHeight; ++y) bits |= kVgaFont[b][y];
    EXPECT_NE(bits, 0) << "byte " << b;
    for (int o = 0x21; o < b; ++o) {
      bool same = true;
      for (int y = 0; y < kGlyphHeight; ++y) same = same && kVgaFont[b][y] == kVgaFont[o][y];
      EXPECT_FALSE(same) << b << " and " << o;
    }
  }
}

TEST(PngPreviewTest, CellsBecomeGlyphsInTheirColours) {
  // "A" white on blue, then a full block yellow on red; the rest is the
  // screen's blanks on black. Cells 9 pixels wide, as the VGA and the
  // pages draw them, or 8: the ninth column repeats the eighth for the
  // line-drawing glyphs (the full block) and is the background for the
  // others.
  for (const int cell : {9, 8}) {
    SCOPED_TRACE(cell);
    PictureLook look;
    look.CellWidth = cell;
    const RgbImage image = RenderScreen(LayOutDisplayFile("\x0B" "b1fA\x0B" "b4e\xDB\r\n\r\n"), look);
    const DecodedPng png = DecodePng(EncodePng(image));
    ASSERT_FALSE(png.rgb.empty());
    EXPECT_EQ(png.width, 80 * cell);
    EXPECT_EQ(png.height, 32);
    for (int y = 0; y < kGlyphHeight; ++y) {
      for (int x = 0; x < cell; ++x) {
        const bool set = x < kGlyphWidth && (kVgaFont['A'][y] & (0x80 >> x)) != 0;
        EXPECT_EQ(png.At(x, y), kVgaPalette[set ? 15 : 1]) << x << "," << y;
        EXPECT_EQ(png.At(cell + x, y), kVgaPalette[14]) << x << "," << y;
        EXPECT_EQ(png.At(2 * cell + x, y), kVgaPalette[0]) << x << "," << y;
        EXPECT_EQ(png.At(79 * cell + x, kGlyphHeight + y), kVgaPalette[0]) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(RenderScreen({}).Height, kGlyphHeight);
}

// The DOS screen's shape: the 400 rows of a screen of 25 lines shown as
// 540 (9-pixel cells) or 480 (8), each row of the picture the nearest row
// of the square one, never a blend of two.
TEST(PngPreviewTest, TheDosAspectStretchesRowsWithoutBlending) {
  std::string text;
  for (int line = 0; line < 25; ++line) text += "\x0B" "b1eLine " + std::to_string(line) + " \xC4\xC4\r\n";
  const std::vector<ScreenRow> rows = LayOutDisplayFile(text);
  for (const int cell : {9, 8}) {
    SCOPED_TRACE(cell);
    PictureLook look;
    look.CellWidth = cell;
    look.Scale = 2;
    const RgbImage square = RenderScreen(rows, look);
    look.DosAspect = true;
    const RgbImage dos = RenderScreen(rows, look);
    EXPECT_EQ(dos.Width, square.Width);
    EXPECT_EQ(dos.Height, cell == 9 ? 1080 : 960);
    const auto row = [](const RgbImage& image, int y) {
      const auto size = static_cast<std::ptrdiff_t>(image.Width) * 3;
      return std::vector<std::uint8_t>(image.Pixels.begin() + y * size, image.Pixels.begin() + (y + 1) * size);
    };
    for (int y = 0; y < dos.Height; ++y) {
      ASSERT_EQ(row(dos, y), row(square, y * square.Height / dos.Height)) << "row " << y;
    }
  }
}

}  // namespace
}  // namespace qdl
