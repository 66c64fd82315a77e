#include "view/png_preview.h"

#include <gtest/gtest.h>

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
  // screen's blanks on black.
  const RgbImage image = RenderScreen(LayOutDisplayFile("\x0B" "b1fA\x0B" "b4e\xDB\r\n\r\n"));
  const DecodedPng png = DecodePng(EncodePng(image));
  ASSERT_FALSE(png.rgb.empty());
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 32);
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      const bool set = (kVgaFont['A'][y] & (0x80 >> x)) != 0;
      EXPECT_EQ(png.At(x, y), kVgaPalette[set ? 15 : 1]) << x << "," << y;
      EXPECT_EQ(png.At(kGlyphWidth + x, y), kVgaPalette[14]) << x << "," << y;
      EXPECT_EQ(png.At(2 * kGlyphWidth + x, y), kVgaPalette[0]) << x << "," << y;
      EXPECT_EQ(png.At(79 * kGlyphWidth + x, kGlyphHeight + y), kVgaPalette[0]) << x << "," << y;
    }
  }
  EXPECT_EQ(RenderScreen({}).Height, kGlyphHeight);
}

}  // namespace
}  // namespace qdl
