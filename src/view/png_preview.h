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

inline constexpr int kMaxPictureScale = 4;

// How a picture is drawn: each of the font's pixels scale by scale pixels
// (1 to kMaxPictureScale); with ice, backgrounds 8 to 15 are the bright
// colours (otherwise bit 7 is the blink, which a picture cannot show: the
// foreground stands).
struct PictureLook {
  int Scale = 1;
  bool Ice = false;
};

// 640 pixels wide, 16 a row, times the scale; an empty file gives one
// blank row.
RgbImage RenderScreen(const std::vector<ScreenRow>& rows, const PictureLook& look = {});

// The PNG file of an image; empty when libpng fails.
std::string EncodePng(const RgbImage& image);

}  // namespace qdl
