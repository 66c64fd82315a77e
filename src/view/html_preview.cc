#include "view/html_preview.h"

#include <cstdint>

#include "platform/cp437.h"
#include "view/screen_layout.h"
#include "view/vga_palette.h"

namespace qdl {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

void AppendColour(std::string& out, const Rgb& c) {
  out += '#';
  for (const std::uint8_t v : {c.R, c.G, c.B}) {
    out += kHex[v >> 4];
    out += kHex[v & 0x0F];
  }
}

// .f0{color:#000000} and on, one class for each of the first count colours.
void AppendColourClasses(std::string& css, char prefix, const char* property, int count) {
  for (int i = 0; i < count; ++i) {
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

// The fixed geometry and one class per colour: fN the foreground, bN the
// background.
std::string StyleSheet() {
  std::string css =
      "html{background:#1c1c1c}"
      "body{margin:0;padding:";
  AppendNumber(css, kHtmlMargin);
  css += "px}h2{margin:0;padding:0 4px;font:bold 14px sans-serif;color:#e0e0e0;height:";
  AppendNumber(css, kHtmlTitleHeight);
  css += "px;line-height:";
  AppendNumber(css, kHtmlTitleHeight);
  css += "px;white-space:pre;overflow:hidden}"
         ".screen{background:#000;margin-bottom:";
  AppendNumber(css, kHtmlGap);
  css += "px;width:";
  AppendNumber(css, kHtmlCellWidth * kScreenColumns);
  css += "px;font:15px/";
  AppendNumber(css, kHtmlCellHeight);
  css += "px 'DejaVu Sans Mono','Liberation Mono',monospace}"
         ".screen div{height:";
  AppendNumber(css, kHtmlCellHeight);
  css += "px;white-space:pre;overflow:hidden}"
         ".screen span{display:inline-block;vertical-align:top;height:";
  AppendNumber(css, kHtmlCellHeight);
  css += "px}.screen i{display:inline-block;vertical-align:top;overflow:hidden;"
         "font-style:normal;text-align:center;width:";
  AppendNumber(css, kHtmlCellWidth);
  css += "px;height:";
  AppendNumber(css, kHtmlCellHeight);
  css += "px}";
  AppendColourClasses(css, 'f', "color", 16);
  AppendColourClasses(css, 'b', "background", 8);
  return css;
}

// A glyph as HTML: the code-page-437 character, the markup's own
// characters escaped.
void AppendGlyph(std::string& out, std::uint8_t byte) {
  switch (byte) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    default: AppendCp437AsUtf8(out, byte); return;
  }
}

// A title as HTML text: the path's bytes, control bytes as U+FFFD.
void AppendTitle(std::string& out, std::string_view title) {
  for (const char c : title) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b < 0x20 || b == 0x7F) {
      out += "\xEF\xBF\xBD";
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
}

void AppendRow(std::string& out, const ScreenRow& row) {
  out += "<div>";
  std::size_t at = 0;
  while (at < row.size()) {
    const std::uint8_t attribute = row[at].Attribute;
    out += "<span class=\"f";
    AppendNumber(out, ForegroundOf(attribute));
    out += " b";
    AppendNumber(out, BackgroundOf(attribute));
    out += "\">";
    for (; at < row.size() && row[at].Attribute == attribute; ++at) {
      out += "<i>";
      AppendGlyph(out, row[at].Char);
      out += "</i>";
    }
    out += "</span>";
  }
  out += "</div>\n";
}

}  // namespace

std::string HtmlPreview(const std::vector<ShownFile>& files) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Banners</title>\n<style>";
  out += StyleSheet();
  out += "</style>\n</head>\n<body>\n";
  for (const ShownFile& file : files) {
    out += "<h2>";
    AppendTitle(out, file.Title);
    out += "</h2>\n<div class=\"screen\">\n";
    for (const ScreenRow& row : LayOutDisplayFile(file.Bytes)) AppendRow(out, row);
    out += "</div>\n";
  }
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace qdl
