/*
 * Turns PNG bytes into a flat array of RGB pixels through libpng's simplified interface. Input
 * that cannot be decoded gives a picture of size 0 by 0 without pixels.
 */
#include "png_decode.h"

#include <png.h>

namespace qdl::testing {

Rgb DecodedPng::At(int x, int y) const {
  // Rows follow each other without padding, three bytes a pixel: in a picture 10 wide, x 2 and y 1
  // start at byte 36. Both must lie inside the picture.
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)) * 3;
  return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

DecodedPng DecodePng(const std::string& bytes) {
  DecodedPng out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return out;
  // Set after the header is read, which fills in the file's own format, and before the buffer size
  // is worked out from it.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return out;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb = std::move(pixels);
  return out;
}

}  // namespace qdl::testing
