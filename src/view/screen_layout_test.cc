#include "view/screen_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "view/html_preview.h"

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
      HtmlPreview({{"AREA1/<b>&.ASC", "\x0B" "b1e<&>\xDB\x01\r\n"}, {"two\x1b", ""}});
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("<h2>AREA1/&lt;b&gt;&amp;.ASC</h2>"), std::string::npos);
  EXPECT_NE(page.find("<h2>two\xEF\xBF\xBD</h2>"), std::string::npos);
  // Yellow on blue; the glyphs of code page 437, the markup's own escaped.
  EXPECT_NE(page.find("<span class=\"f14 b1\"><i>&lt;</i><i>&amp;</i><i>&gt;</i><i>\xE2\x96\x88</i>"
                      "<i>\xE2\x98\xBA</i></span>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find(".f14{color:#ffff55}"), std::string::npos);
  EXPECT_NE(page.find(".b1{background:#0000aa}"), std::string::npos);
  // Every row is 80 cells.
  const std::size_t row = page.find("<div><span");
  const std::size_t end = page.find("</div>", row);
  std::size_t cells = 0;
  for (std::size_t at = page.find("<i>", row); at < end; at = page.find("<i>", at + 1)) ++cells;
  EXPECT_EQ(cells, 80u);
  // Nothing is loaded from elsewhere.
  for (const char* outside : {"<script", "<link", "src=", "url(", "http:", "https:", "@import"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
}

}  // namespace
}  // namespace qdl
