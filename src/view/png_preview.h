// A banner as a picture: each cell of the 80-column screen 9 by 16 pixels
// in the VGA font and colours, as the VGA's text mode and the pages draw
// it (or 8 by 16, the font alone), encoded as PNG (libpng). Only in builds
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
// foreground stands). CellWidth 9: the ninth column of a cell is the
// VGA's, the eighth repeated for the line-drawing glyphs 0xC0 to 0xDF so
// that the lines of a box join, the background for the others; 8: the
// font's eight columns alone. DosAspect: the picture as a DOS screen of
// 4:3 showed it, each row 1.35 times as tall for 9-pixel cells (720 by
// 400 shown as 720 by 540), 1.2 times for 8-pixel ones (640 by 400 as 640
// by 480), a row of the picture taking the nearest row of the font's,
// never a blend of two.
struct PictureLook {
  int Scale = 1;
  bool Ice = false;
  int CellWidth = 9;
  bool DosAspect = false;
};

// 720 pixels wide (640 with 8-pixel cells), 16 a row, times the scale,
// and the height stretched for the DOS aspect; an empty file gives one
// blank row.
RgbImage RenderScreen(const std::vector<ScreenRow>& rows, const PictureLook& look = {});

// The PNG file of an image; empty when libpng fails.
std::string EncodePng(const RgbImage& image);

}  // namespace qdl
