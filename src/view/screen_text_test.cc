#include "view/screen_text.h"

#include <gtest/gtest.h>

#include <string>

#include "view/screen_layout.h"

namespace qdl {
namespace {

std::string TextOf(const std::string& bytes) { return ScreenText(LayOutDisplayFile(bytes)); }

TEST(ScreenText, TheTextWithoutTheDrawingFieldsAndRowsApart) {
  struct Case {
    std::string bytes;  // code page 437, colour codes and all
    std::string text;
  };
  const Case cases[] = {
      // A banner's rows: the box, the shades and the bullets are no text;
      // fields apart by two blanks or more; a row's end ends a sentence.
      {"\xD5\xCD\xCD\xB8\r\n"
       " \xB3\x0B" "b0f Area \x0B" "b0d1\x0B" "b0f-Utilities  List Sec: \x0B" "b0d10 \xB3\r\n"
       " \xC3\xC4\xFE 05-Mar-2011 \xFE\xC4\xB4\r\n"
       " \xB3 Age Check [ ]      Total Downloads : 3 \xB3\r\n"
       " \xB3\xB0\xB1\xB2\xDB The Test Board \xDB\xB2\xB1\xB0\xB3\r\n",
       "Area 1-Utilities, List Sec: 10. 05-Mar-2011. Age Check [ ], Total Downloads : 3. The Test Board"},
      // A row that ends a sentence itself gets no second stop; other
      // characters of the code page are text, in UTF-8.
      {"Most popular file in area:\r\nCAF\x90.ZIP [3]\r\n", "Most popular file in area: CAF\xC3\x89.ZIP [3]"},
      {"", ""},
      {"\xC4\xC4\xC4\r\n   \r\n", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextOf(c.bytes), c.text) << c.text;
  }
}

}  // namespace
}  // namespace qdl
