/*
 * Turns laid-out screen rows into an RGB raster, and a raster into PNG bytes held in memory.
 * RenderScreen works back from the output: for each line of the picture it finds the screen row
 * and font row to show, then writes that row's cells pixel by pixel from left to right. EncodePng
 * needs only the finished raster.
 */
#include "view/png_preview.h"

#include <png.h>

#include "view/vga_font.h"
#include "view/vga_palette.h"

namespace qdl {

namespace {

// The DOS screen's rows against its square pixels: 540 / 400 for 720
// columns of pixels, 480 / 400 for 640.
struct Stretch {
  int Num;
  int Den;
};
Stretch AspectOf(const PictureLook& look) {
  if (!look.DosAspect) return {1, 1};
  return look.CellWidth == kGlyphWidth ? Stretch{6, 5} : Stretch{27, 20};
}

// Whether the font's pixel at column x (0 to 8) of a glyph row is set:
// the ninth column repeats the eighth for the line-drawing glyphs.
bool PixelSet(std::uint8_t glyph, std::uint8_t bits, std::size_t x) {
  // Bit 7 is the leftmost pixel, so x = 0 tests 0x80 and x = 7 tests 0x01.
  if (x < static_cast<std::size_t>(kGlyphWidth)) return (bits & (0x80 >> x)) != 0;
  return glyph >= 0xC0 && glyph <= 0xDF && (bits & 0x01) != 0;
}

}  // namespace

RgbImage RenderScreen(const std::vector<ScreenRow>& rows, const PictureLook& look) {
  RgbImage image;
  const std::size_t row_count = rows.empty() ? 1 : rows.size();
  const auto scale = static_cast<std::size_t>(look.Scale);
  // Any CellWidth other than 8 is drawn as 9, the same split AspectOf makes.
  const auto cell_width = static_cast<std::size_t>(look.CellWidth == kGlyphWidth ? kGlyphWidth : kGlyphWidth + 1);
  const Stretch stretch = AspectOf(look);
  const std::size_t square_height = row_count * kGlyphHeight * scale;
  image.Width = static_cast<int>(kScreenColumns * cell_width * scale);
  // Adding half of Den rounds to the nearest line: one row of 16 lines at 27/20 is 21.6, so 22.
  // The last line, 21, maps back to 21 * 20 / 27 = 15, still inside the row.
  image.Height = static_cast<int>((square_height * static_cast<std::size_t>(stretch.Num) +
                                   static_cast<std::size_t>(stretch.Den) / 2) /
                                  static_cast<std::size_t>(stretch.Den));
  const auto width = static_cast<std::size_t>(image.Width);
  image.Pixels.assign(width * static_cast<std::size_t>(image.Height) * 3, 0);
  const ScreenRow blank{};
  for (std::size_t line = 0; line < static_cast<std::size_t>(image.Height); ++line) {
    // The row of square pixels this one shows: the nearest.
    const std::size_t square = line * static_cast<std::size_t>(stretch.Den) / static_cast<std::size_t>(stretch.Num);
    const std::size_t r = square / (kGlyphHeight * scale);
    // At scale 2, square row 37 is in screen row 1, and 37 % 32 / 2 gives font row 2.
    const std::size_t y = square % (kGlyphHeight * scale) / scale;
    const ScreenRow& row = rows.empty() ? blank : rows[r];
    std::uint8_t* p = &image.Pixels[line * width * 3];
    for (const ConsoleCell cell : row) {
      const Rgb fg = kVgaPalette[static_cast<std::size_t>(ForegroundOf(cell.Attribute))];
      const Rgb bg = kVgaPalette[static_cast<std::size_t>(BackgroundOf(cell.Attribute, look.Ice))];
      const std::uint8_t bits = kVgaFont[cell.Char][y];
      for (std::size_t x = 0; x < cell_width * scale; ++x) {
        const Rgb& colour = PixelSet(cell.Char, bits, x / scale) ? fg : bg;
        *p++ = colour.R;
        *p++ = colour.G;
        *p++ = colour.B;
      }
    }
  }
  return image;
}

std::string EncodePng(const RgbImage& image) {
  // Zeroed because libpng requires the opaque pointer to be null before the first call.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.Width);
  png.height = static_cast<png_uint_32>(image.Height);
  png.format = PNG_FORMAT_RGB;
  // In both calls the row stride of 0 means packed rows, width * 3 bytes each, as RenderScreen
  // stores them.
  png_alloc_size_t size = 0;
  // The first call measures, the second writes.
  if (png_image_write_to_memory(&png, nullptr, &size, 0, image.Pixels.data(), 0, nullptr) == 0) {
    png_image_free(&png);
    return {};
  }
  std::string out(size, '\0');
  if (png_image_write_to_memory(&png, out.data(), &size, 0, image.Pixels.data(), 0, nullptr) == 0) {
    png_image_free(&png);
    return {};
  }
  out.resize(size);
  return out;
}

}  // namespace qdl
