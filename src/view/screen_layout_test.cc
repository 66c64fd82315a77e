#include "view/screen_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "view/html_preview.h"
#include "view/vga_webfont.h"

namespace qdl {
namespace {

// A row's glyphs, trailing blanks dropped.
std::string Text(const ScreenRow& row) {
  std::string s;
  for (const ConsoleCell& c : row) s += static_cast<char>(c.Char);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

TEST(ScreenLayoutTest, LinesColoursAndWrapping) {
  struct Case {
    std::string bytes;
    std::vector<std::string> rows;
  };
  const std::string eighty(80, 'x');
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"lone\rcr\r\n", {"lone\rcr"}},
      {"shown\x1Ahidden\r\n", {"shown"}},
      // A line end right after the 80th column starts no empty row; the
      // 81st glyph goes on in the next.
      {eighty + "\r\nz", {eighty, "z"}},
      {eighty + "yz", {eighty, "yz"}},
      // Codes take no columns; a broken code is text.
      {"\x0B" "b1fA\x0B" "bzz", {"A\x0B" "bzz"}},
      // A code that ends a line or the file shows nothing.
      {"end\x0B" "b1f", {"end"}},
      {"a\x0B" "b1f\r\nb\x0B" "b4f\r\n", {"a", "b"}},
  };
  for (const Case& c : cases) {
    const std::vector<ScreenRow> rows = LayOutDisplayFile(c.bytes);
    ASSERT_EQ(rows.size(), c.rows.size()) << c.bytes;
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(Text(rows[i]), c.rows[i]) << c.bytes;
  }

  const std::vector<ScreenRow> rows = LayOutDisplayFile("a\x0B" "b1Fb\r\nc\x0B" "B4Fd");
  EXPECT_EQ(rows[0][0].Attribute, kScreenAttribute);
  EXPECT_EQ(rows[0][1].Attribute, 0x1F);
  EXPECT_EQ(rows[0][2].Attribute, kScreenAttribute);  // the rest of the row is the screen's
  EXPECT_EQ(rows[1][0].Attribute, 0x1F);               // the colour goes on past the line end
  EXPECT_EQ(rows[1][1].Attribute, 0x1F);               // "B" is no code
}

TEST(HtmlPreviewTest, SelfContainedEscapedAndTitled) {
  const std::string page =
      HtmlPreview({{"AREA1/<b>&.ASC", "\x0B" "b1e<&>\xDB\x01\x0B" "b9e!\r\n"}, {"two\x1b", ""}});
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("<h2>AREA1/&lt;b&gt;&amp;.ASC</h2>"), std::string::npos);
  EXPECT_NE(page.find("<h2>two\xEF\xBF\xBD</h2>"), std::string::npos);
  // Yellow on blue; the glyphs of code page 437, the markup's own escaped.
  // With the VGA font a row is its text, without it each cell a box.
  const bool font = kVgaWebFont[0] != '\0';
  const auto cells = [font](std::string text) {
    if (font) return text;
    std::string boxes;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = at + 1;
      if (text[at] == '&') end = text.find(';', at) + 1;
      while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
      boxes += "<i>" + text.substr(at, end - at) + "</i>";
      at = end;
    }
    return boxes;
  };
  EXPECT_NE(page.find("<span class=\"f14 b1\">" + cells("&lt;&amp;&gt;\xE2\x96\x88\xE2\x98\xBA") + "</span>"),
            std::string::npos)
      << page;
  // Bit 7 blinks the foreground; with iCE colours it is the bright background.
  EXPECT_NE(page.find("<span class=\"f14 b1 k\">" + cells("!") + "</span>"), std::string::npos);
  const std::string ice = HtmlPreview({{"x", "\x0B" "b9e!"}}, PageLook{true});
  EXPECT_NE(ice.find("<span class=\"f14 b9\">" + cells("!") + "</span>"), std::string::npos);
  EXPECT_NE(page.find(".f14{color:#ffff55}"), std::string::npos);
  EXPECT_NE(page.find(".b9{background:#5555ff}"), std::string::npos);
  // Every row is 80 cells.
  const std::size_t row = page.find("<div><span");
  const std::size_t end = page.find("</div>", row);
  std::string text;
  for (std::size_t at = row; at < end; ++at) {
    if (page[at] == '<') {
      at = page.find('>', at);
    } else if (page[at] == '&') {
      text += 'x';
      at = page.find(';', at);
    } else {
      text += page[at];
    }
  }
  std::size_t glyphs = 0;
  for (const char c : text) glyphs += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  EXPECT_EQ(glyphs, 80u);
  // Nothing is loaded from elsewhere: the font, if any, is the page's own.
  for (const char* outside : {"<script", "<link", "src=\"", "http:", "https:", "@import"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  for (std::size_t at = page.find("url("); at != std::string::npos; at = page.find("url(", at + 1)) {
    EXPECT_EQ(page.compare(at, 9, "url(data:"), 0);
  }
}

}  // namespace
}  // namespace qdl
