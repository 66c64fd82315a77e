// A report as the standard error stream's file or pipe takes it, in the
// console's code page: no control byte, and no look-alike of one.
#include "platform/win32/report_text.h"

#include <gtest/gtest.h>

#include <string>

namespace qdl::win32 {
namespace {

TEST(ReportText, NoControlByteAndNoLookAlikeInAnyCodePage) {
  struct Case {
    unsigned code_page;
    std::string utf8;
    std::string bytes;
  };
  const Case cases[] = {
      // The glyphs of ESC and BEL, whose look-alikes are ESC and BEL.
      {437, "Q\u2190[2J\u2022.LOG\r\n", "Q\xA8[2J\xA8.LOG\r\n"},
      {437, "\u00C4\u25A0 \u2302", "\x8E\xFE \xA8"},
      {437, "a\x1B\x07\tb\x7F", "a\xA8\xA8\xA8" "b\xA8"},
      {1252, "\u2190\u00C4\u25A0\u00BF", "\xBF\xC4\xBF\xBF"},
      {65001, "\u2190\u00C4\r\n", "\u2190\u00C4\r\n"},
      {65001, "\x1B[2J", "\u00BF[2J"},
      // No inverted question mark in the code page.
      {866, "Q\u2190\x07.LOG", "Q??.LOG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code_page) + ": " + c.utf8);
    EXPECT_EQ(ReportInCodePage(c.utf8, c.code_page), c.bytes);
  }
}

}  // namespace
}  // namespace qdl::win32
