// A banner as a picture: each cell of the 80-column screen 8 by 16 pixels
// in the VGA font and colours, encoded as PNG (libpng). Only in builds
// with libpng and the console fonts (QDL_HAVE_PNG).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "view/screen_layout.h"

namespace qdl {

struct RgbImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;  // R, G, B, row by row from the top
};

// 640 pixels wide, 16 a row; an empty file gives one blank row.
RgbImage RenderScreen(const std::vector<ScreenRow>& rows);

// The PNG file of an image; empty when libpng fails.
std::string EncodePng(const RgbImage& image);

}  // namespace qdl
