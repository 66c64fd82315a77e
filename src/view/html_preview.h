// Self-contained HTML pages that show display files as the board shows
// them: 80-column screens of fixed 9 by 16 pixel cells, the glyphs in the
// VGA font of the pictures (vga_webfont.h, carried in the page as a data:
// URL; the browser's monospace font in builds without it), the colour
// codes as the VGA's colours. A page loads nothing: no script, no
// external style, font or image.
//
// With the VGA font each row is its text, a span per colour, so that it
// can be selected and searched; without it each cell is a box of its own.
//
// Geometry of qdlview's page, fixed so that a picture of it can be
// checked cell by cell: the page has an 8-pixel margin; the index of the
// files comes first, a title bar of kHtmlTitleHeight pixels and a line of
// kHtmlIndexLineHeight pixels for each file, then a gap of kHtmlGap
// pixels; each file takes a title bar, its rows of kHtmlCellHeight pixels,
// then a gap. Column c (1-based) of a row starts kHtmlCellWidth * (c - 1)
// pixels right of the margin. These are the sizes of a page at least as
// wide as a screen and its margins (736 pixels); a wider one that has
// room for two or three screens draws them two or three times as large,
// pixel for pixel, and a narrower one (a phone's) scales them down to its
// width.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qdl {

inline constexpr int kHtmlMargin = 8;
inline constexpr int kHtmlTitleHeight = 24;
inline constexpr int kHtmlCellWidth = 9;
inline constexpr int kHtmlCellHeight = 16;
inline constexpr int kHtmlGap = 16;
inline constexpr int kHtmlIndexLineHeight = 20;

// How the screens of a page show the attribute's bit 7: the VGA's
// default makes the foreground blink; iCE colours (Ice) make backgrounds
// 8 to 15 the bright colours instead.
struct PageLook {
  bool Ice = false;
};

// The control that stops the blinking, for a page whose screens blink
// (it shows only where some text does; the system's reduced motion stops
// it too). A checkbox and the style sheet: a page runs no script.
inline constexpr std::string_view kBlinkControl =
    "<label class=\"still\"><input type=\"checkbox\" id=\"still\"> Stop the blinking</label>\n";

// The page up to its body: the title (UTF-8, escaped here), the style
// sheet with the font; body_class, when not empty, is the body's class;
// then, unless look's backgrounds take bit 7 (nothing blinks), the
// control that stops the blinking.
std::string PageStart(std::string_view title, std::string_view body_class = {}, const PageLook& look = {});
// A display file's screen: its rows laid out on the 80-column screen,
// named for assistive technology by what it says (ScreenText) and its
// drawing hidden from it.
std::string PageScreen(std::string_view bytes, const PageLook& look);
inline constexpr std::string_view kPageEnd = "</body>\n</html>\n";

// UTF-8 text as HTML text: the markup's characters escaped, control
// bytes as U+FFFD.
void AppendHtmlText(std::string& out, std::string_view utf8);
// Code-page-437 text as HTML text, each byte as its character.
void AppendCp437Html(std::string& out, std::string_view cp437);

struct ShownFile {
  std::string Title;  // the path as given
  std::string Bytes;
};

// qdlview's page: an index of the files (links to #file-1 and on), then
// every file's screen under its title, in a section of that anchor.
std::string HtmlPreview(const std::vector<ShownFile>& files, const PageLook& look = {});

}  // namespace qdl
