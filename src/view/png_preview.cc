#include "view/png_preview.h"

#include <png.h>

#include "view/vga_font.h"
#include "view/vga_palette.h"

namespace qdl {

RgbImage RenderScreen(const std::vector<ScreenRow>& rows, const PictureLook& look) {
  RgbImage image;
  const std::size_t row_count = rows.empty() ? 1 : rows.size();
  const auto scale = static_cast<std::size_t>(look.Scale);
  image.Width = kScreenColumns * kGlyphWidth * look.Scale;
  image.Height = static_cast<int>(row_count) * kGlyphHeight * look.Scale;
  const auto width = static_cast<std::size_t>(image.Width);
  image.Pixels.assign(width * static_cast<std::size_t>(image.Height) * 3, 0);
  const ScreenRow blank{};
  for (std::size_t r = 0; r < row_count; ++r) {
    const ScreenRow& row = rows.empty() ? blank : rows[r];
    for (std::size_t c = 0; c < row.size(); ++c) {
      const ConsoleCell cell = row[c];
      const Rgb fg = kVgaPalette[static_cast<std::size_t>(ForegroundOf(cell.Attribute))];
      const Rgb bg = kVgaPalette[static_cast<std::size_t>(BackgroundOf(cell.Attribute, look.Ice))];
      for (std::size_t y = 0; y < kGlyphHeight * scale; ++y) {
        const std::uint8_t bits = kVgaFont[cell.Char][y / scale];
        const std::size_t line = r * kGlyphHeight * scale + y;
        std::uint8_t* p = &image.Pixels[(line * width + c * kGlyphWidth * scale) * 3];
        for (std::size_t x = 0; x < kGlyphWidth * scale; ++x) {
          const Rgb& colour = (bits & (0x80 >> (x / scale))) != 0 ? fg : bg;
          *p++ = colour.R;
          *p++ = colour.G;
          *p++ = colour.B;
        }
      }
    }
  }
  return image;
}

std::string EncodePng(const RgbImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.Width);
  png.height = static_cast<png_uint_32>(image.Height);
  png.format = PNG_FORMAT_RGB;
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
