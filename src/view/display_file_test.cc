#include "view/display_file.h"

#include <gtest/gtest.h>

namespace qdl {
namespace {

TEST(DisplayFileTest, ColourCodesBecomeAnsiOrAreStripped) {
  const std::string banner = "\x0B" "b0b \xD5\xCD\r\n\x0B" "b4fHi\r\n";
  EXPECT_EQ(RenderDisplayFile(banner, false), " \xE2\x95\x92\xE2\x95\x90\nHi\n");
  const std::string coloured = RenderDisplayFile(banner, true);
  EXPECT_EQ(coloured.find('\x0B'), std::string::npos);
  EXPECT_NE(coloured.find("\x1b[0;96;40m \xE2\x95\x92"), std::string::npos) << coloured;
  EXPECT_EQ(coloured.substr(coloured.size() - 5), "\x1b[0m\n");  // colours end with each line
}

// A colour code that ends a line or the file shows nothing: no glyph of
// it, and the colours before it still end with the line and the file, so
// that neither the next line nor the shell's prompt takes them.
TEST(DisplayFileTest, AColourCodeAtTheEndShowsNothing) {
  const struct {
    std::string in, plain, coloured;
  } cases[] = {
      {"Hello\x0B" "b1f", "Hello", "Hello"},
      {"\x0B" "b1fHello\x0B" "b0e", "Hello", "\x1b[0;97;44mHello\x1b[0m"},
      {"\x0B" "b1fHello\x0B" "b0e\r\nNext\x0B" "b4f", "Hello\nNext",
       "\x1b[0;97;44mHello\x1b[0m\n\x1b[0;93;40mNext\x1b[0m"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RenderDisplayFile(c.in, false), c.plain);
    EXPECT_EQ(RenderDisplayFile(c.in, true), c.coloured);
  }
}

TEST(DisplayFileTest, BadInputIsShownNeverRaw) {
  struct Case {
    std::string in;
    std::string plain;
  };
  const Case cases[] = {
      {"ab\x0B" "b0", "ab\xE2\x99\x82" "b0"},          // a truncated code at the end
      {"\x0B" "bzz!", "\xE2\x99\x82" "bzz!"},          // not hexadecimal
      {std::string("\x1B[2J\x07\0x", 7), "\xE2\x86\x90[2J\xE2\x80\xA2 x"},  // no raw control byte
      {"shown\x1Ahidden", "shown"},
      {"lone\rcr", "lone\xE2\x99\xAA" "cr"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RenderDisplayFile(c.in, false), c.plain);
    // In colour, every ESC is one of the viewer's own SGR sequences.
    const std::string coloured = RenderDisplayFile(c.in, true);
    for (std::size_t at = coloured.find('\x1B'); at != std::string::npos; at = coloured.find('\x1B', at + 1)) {
      EXPECT_EQ(coloured.compare(at, 3, "\x1B[0"), 0) << c.in;
    }
  }
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 131) & 0xFF);
  EXPECT_FALSE(RenderDisplayFile(binary, true).empty());
}

}  // namespace
}  // namespace qdl
