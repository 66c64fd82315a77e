#include "view/html_preview.h"

#include <cstdint>

#include "console/cp437.h"
#include "view/screen_layout.h"
#include "view/screen_text.h"
#include "view/vga_palette.h"
#include "view/vga_webfont.h"

namespace qdl {

namespace {

constexpr char kHex[] = "0123456789abcdef";

bool HaveWebFont() { return kVgaWebFont[0] != '\0'; }

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

void AppendColour(std::string& out, const Rgb& c) {
  out += '#';
  for (const std::uint8_t v : {c.R, c.G, c.B}) {
    out += kHex[v >> 4];
    out += kHex[v & 0x0F];
  }
}

// .f0{color:#000000} and on, one class for each of the sixteen colours.
void AppendColourClasses(std::string& css, char prefix, const char* property) {
  for (int i = 0; i < 16; ++i) {
    css += '.';
    css += prefix;
    AppendNumber(css, i);
    css += '{';
    css += property;
    css += ':';
    AppendColour(css, kVgaPalette[static_cast<std::size_t>(i)]);
    css += '}';
  }
}

// The geometry, the font, one class per colour (fN the foreground, bN the
// background), the blinking (k), the index and the parts of qdlbanr's
// preview page (body.board).
//
// A screen's sizes are in em of its font, whose pixels are the VGA's at
// 16 pixels: a cell is 9/16 em wide and 1 em tall. The font is 16 pixels
// on a page at least as wide as a screen and its margins, 32 or 48 where
// the page has room for twice or three times that (pixel for pixel, each
// of the font's pixels two or three), and on a narrower page (a phone's)
// the screen is scaled down to the page's width.
std::string StyleSheet() {
  std::string css;
  if (HaveWebFont()) {
    css += "@font-face{font-family:\"";
    css += kVgaWebFontFamily;
    css += "\";src:url(data:font/ttf;base64,";
    css += kVgaWebFont;
    css += ") format(\"truetype\")}";
  }
  const int screen_width = kHtmlCellWidth * kScreenColumns;  // at 1 em = 16 px
  const int page_width = screen_width + 2 * kHtmlMargin;
  css += "html{background:#1c1c1c;color:#e0e0e0}body{margin:0;padding:";
  AppendNumber(css, kHtmlMargin);
  css += "px;font:14px sans-serif}h2{margin:0;padding:0 4px;font:bold 14px sans-serif;height:";
  AppendNumber(css, kHtmlTitleHeight);
  css += "px;line-height:";
  AppendNumber(css, kHtmlTitleHeight);
  css += "px;white-space:pre;overflow:hidden}.screen{background:#000;margin-bottom:";
  AppendNumber(css, kHtmlGap);
  css += "px;font-size:";
  AppendNumber(css, kHtmlCellHeight);
  css += "px;width:calc(";
  AppendNumber(css, kScreenColumns * kHtmlCellWidth);
  css += "em / ";
  AppendNumber(css, kHtmlCellHeight);
  css += ")}.rows>div{font:";
  if (HaveWebFont()) {
    css += "1em/1em \"";
    css += kVgaWebFontFamily;
    css += "\";font-kerning:none;font-variant-ligatures:none";
  } else {
    css += "0.9375em/1em 'DejaVu Sans Mono','Liberation Mono',monospace";
  }
  css += ";height:1em;white-space:pre;overflow:hidden}.screen span{vertical-align:top}";
  if (!HaveWebFont()) {
    css += ".screen span{display:inline-block;height:1em}.screen i{display:inline-block;vertical-align:top;"
           "overflow:hidden;font-style:normal;text-align:center;width:calc(";
    AppendNumber(css, kHtmlCellWidth);
    css += "em / ";
    AppendNumber(css, kHtmlCellHeight);
    css += ");height:1em}";
  }
  // Whole multiples where the page has room, the page's width below one.
  for (const int times : {2, 3}) {
    css += "@media (min-width:";
    AppendNumber(css, times * screen_width + 2 * kHtmlMargin);
    css += "px){.screen{font-size:";
    AppendNumber(css, times * kHtmlCellHeight);
    css += "px}}";
  }
  css += "@media (max-width:";
  AppendNumber(css, page_width - 1);
  css += "px){.screen{font-size:calc((100vw - ";
  AppendNumber(css, 2 * kHtmlMargin);
  css += "px) * ";
  AppendNumber(css, kHtmlCellHeight);
  css += " / ";
  AppendNumber(css, screen_width);
  css += ")}}";
  AppendColourClasses(css, 'f', "color");
  AppendColourClasses(css, 'b', "background");
  // The VGA's blink: the foreground gone half the time; still where the
  // system asks for less motion.
  css += ".k{animation:k .46s step-end infinite}@keyframes k{50%{color:transparent}}"
         "@media (prefers-reduced-motion:reduce){.k{animation:none}}";
  // The page's control that stops it, shown where something blinks; it
  // floats at the right of the first line, whose height it does not
  // change.
  css += "body:has(#still:checked) .k{animation:none}body:not(:has(.k)) .still{display:none}"
         ".still{float:right;height:";
  AppendNumber(css, kHtmlTitleHeight);
  css += "px;line-height:";
  AppendNumber(css, kHtmlTitleHeight);
  css += "px;padding:0 4px}";
  // The index of the page's screens, first on the page.
  css += "a{color:#8cf}nav{margin-bottom:";
  AppendNumber(css, kHtmlGap);
  css += "px}nav ul{margin:0;padding:0 0 0 ";
  AppendNumber(css, 5 * kHtmlMargin);
  css += "px}nav li{height:";
  AppendNumber(css, kHtmlIndexLineHeight);
  css += "px;line-height:";
  AppendNumber(css, kHtmlIndexLineHeight);
  css += "px;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}"
         ".board h1{margin:0 4px 4px;font:bold 20px sans-serif}.board p{margin:0 4px 8px}"
         ".board nav ul{columns:3 240px}"
         ".report{margin:0 4px 8px;white-space:pre-wrap;font:14px monospace}";
  return css;
}

// A glyph as page text: its code-page-437 character, the markup's own
// characters escaped.
void AppendGlyph(std::string& out, std::uint8_t byte) {
  switch (byte) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    default: AppendCp437AsUtf8(out, byte); return;
  }
}

void AppendClasses(std::string& out, std::uint8_t attribute, const PageLook& look) {
  out += "<span class=\"f";
  AppendNumber(out, ForegroundOf(attribute));
  out += " b";
  AppendNumber(out, BackgroundOf(attribute, look.Ice));
  if (Blinks(attribute, look.Ice)) out += " k";
  out += "\">";
}

void AppendRow(std::string& out, const ScreenRow& row, const PageLook& look) {
  const bool boxes = !HaveWebFont();
  out += "<div>";
  std::size_t at = 0;
  while (at < row.size()) {
    const std::uint8_t attribute = row[at].Attribute;
    AppendClasses(out, attribute, look);
    for (; at < row.size() && row[at].Attribute == attribute; ++at) {
      if (boxes) out += "<i>";
      AppendGlyph(out, row[at].Char);
      if (boxes) out += "</i>";
    }
    out += "</span>";
  }
  out += "</div>\n";
}

}  // namespace

void AppendHtmlText(std::string& out, std::string_view utf8) {
  for (const char c : utf8) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b < 0x20 || b == 0x7F) {
      out += "\xEF\xBF\xBD";
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
}

void AppendCp437Html(std::string& out, std::string_view cp437) {
  for (const char c : cp437) AppendGlyph(out, static_cast<std::uint8_t>(c));
}

std::string PageStart(std::string_view title, std::string_view body_class, const PageLook& look) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  AppendHtmlText(out, title);
  out += "</title>\n<style>";
  out += StyleSheet();
  out += "</style>\n</head>\n<body";
  if (!body_class.empty()) {
    out += " class=\"";
    AppendHtmlText(out, body_class);
    out += '"';
  }
  out += ">\n";
  if (!look.Ice) out += kBlinkControl;
  return out;
}

std::string PageScreen(std::string_view bytes, const PageLook& look) {
  // For assistive technology a picture, named by what it says: the
  // drawing is not read out glyph by glyph.
  const std::vector<ScreenRow> rows = LayOutDisplayFile(bytes);
  const std::string text = ScreenText(rows);
  std::string out = "<div class=\"screen\" role=\"img\" aria-label=\"";
  AppendHtmlText(out, text.empty() ? std::string_view("An empty screen") : std::string_view(text));
  out += "\"><div class=\"rows\" aria-hidden=\"true\">\n";
  for (const ScreenRow& row : rows) AppendRow(out, row, look);
  out += "</div></div>\n";
  return out;
}

std::string HtmlPreview(const std::vector<ShownFile>& files, const PageLook& look) {
  std::string out = PageStart("Banners", {}, look);
  // The index first, as the preview's: a link to each file's section.
  out += "<nav>\n<h2>Files</h2>\n<ul>\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    out += "<li><a href=\"#file-";
    AppendNumber(out, static_cast<int>(i + 1));
    out += "\">";
    AppendHtmlText(out, files[i].Title);
    out += "</a></li>\n";
  }
  out += "</ul>\n</nav>\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    out += "<section id=\"file-";
    AppendNumber(out, static_cast<int>(i + 1));
    out += "\">\n<h2>";
    AppendHtmlText(out, files[i].Title);
    out += "</h2>\n";
    out += PageScreen(files[i].Bytes, look);
    out += "</section>\n";
  }
  out += kPageEnd;
  return out;
}

}  // namespace qdl
