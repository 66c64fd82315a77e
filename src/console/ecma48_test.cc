/*
 * Checks the colour and restore sequences byte for byte against tables of expected text.
 */
#include "console/ecma48.h"

#include <gtest/gtest.h>

#include <string>

namespace qdl {
namespace {

// The cases cover all eight backgrounds and both normal and bright foregrounds. 0x8C has the blink
// bit set and still gives background 40, as the bit is masked off.
TEST(Ecma48, AttributeSgrMapsCgaColours) {
  struct Case {
    std::uint8_t attribute;
    const char* sgr;
  } cases[] = {
      {0x07, "\x1b[0;37;40m"}, {0x00, "\x1b[0;30;40m"}, {0x1E, "\x1b[0;93;44m"},
      {0x4F, "\x1b[0;97;41m"}, {0x63, "\x1b[0;36;43m"}, {0x25, "\x1b[0;35;42m"},
      {0x78, "\x1b[0;90;47m"}, {0x8C, "\x1b[0;91;40m"}, {0x51, "\x1b[0;34;45m"},
      {0x3A, "\x1b[0;92;46m"},
  };
  for (const Case& c : cases) EXPECT_EQ(AttributeSgr(c.attribute), c.sgr) << int{c.attribute};
}

// A row above 255 is written as it is; only rows below 1 are changed, to 0.
TEST(Ecma48, RestoreSequenceForAnyRow) {
  struct Case {
    int row;
    const char* sequence;
  } cases[] = {
      {1, "\x1b[r\x1b[0m\x1b[1;1H"},
      {25, "\x1b[r\x1b[0m\x1b[25;1H"},
      {256, "\x1b[r\x1b[0m\x1b[256;1H"},
      {0, "\x1b[r\x1b[0m\x1b[0;1H"},
      {-3, "\x1b[r\x1b[0m\x1b[0;1H"},
  };
  for (const Case& c : cases) {
    std::string appended;
    AppendRestoreSequence(appended, c.row);
    EXPECT_EQ(appended, c.sequence) << c.row;
  }
}

}  // namespace
}  // namespace qdl
