// One self-contained HTML page that shows display files as the board
// shows them: each titled by its path, on an 80-column screen of fixed
// 9 by 16 pixel cells, code-page-437 glyphs in the VGA colours. The page
// loads nothing: no script, no external style, font or image.
//
// Geometry, fixed so that a picture of the page can be checked cell by
// cell: the page has an 8-pixel margin; each file takes a title bar of
// kHtmlTitleHeight pixels, its rows of kHtmlCellHeight pixels, then a gap
// of kHtmlGap pixels. Column c (1-based) of a row starts kHtmlCellWidth *
// (c - 1) pixels right of the margin.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qdl {

inline constexpr int kHtmlMargin = 8;
inline constexpr int kHtmlTitleHeight = 24;
inline constexpr int kHtmlCellWidth = 9;
inline constexpr int kHtmlCellHeight = 16;
inline constexpr int kHtmlGap = 16;

struct ShownFile {
  std::string Title;  // the path as given
  std::string Bytes;
};

std::string HtmlPreview(const std::vector<ShownFile>& files);

}  // namespace qdl
