// Plain lines: a pipe's or a file's text, and a terminal's or console's
// that cannot show the screen.
#include "console/plain_sink.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console_steps.h"
#include "fake_platform.h"

namespace qdl {
namespace {

using testing::LineText;

class PlainSinkTest : public ::testing::Test {
 protected:
  FakePlatform fake;
  ScopedPlatform scope{&fake};
};

TEST_F(PlainSinkTest, TheTextAndLineFeedOnly) {
  PlainLineSink sink(LineEnds::kUtf8Lf);
  Console console(sink);
  console.SetTextMode(3);
  console.ClearScreen();
  console.SetWindow(1, 5, 80, 25);
  console.SetTextColour(12);
  console.SetTextAttribute(0x1F);
  EXPECT_EQ(fake.writes, 0);

  const std::string long_line(100, 'w');
  console.WriteLine(std::string("A\x1b[2J\x01\x7f\xfe\n\r", 10) + std::string(1, '\0') + "z");
  console.WriteLine("");
  console.WriteLine(long_line);
  for (int n = 1; n <= 40; ++n) console.WriteLine(LineText(n));
  console.Restore();
  std::string expected =
      "A\xe2\x86\x90[2J\xe2\x98\xba\xe2\x8c\x82\xe2\x96\xa0\xe2\x97\x99\xe2\x99\xaa z\n"
      "\n" + long_line + "\n";
  for (int n = 1; n <= 40; ++n) expected += LineText(n) + "\n";
  EXPECT_EQ(fake.output, expected);
  EXPECT_EQ(fake.output.find('\x1b'), std::string::npos);
  EXPECT_EQ(fake.writes, 43);
}

// Windows: the same lines as their code-page-437 bytes, each ending CR LF;
// the model is the same either way. A control byte is the glyph of itself
// in those bytes, which a console or a printer would obey: each is written
// as the stand-in 0xA8, NUL as a blank; the board's bytes from 0x80 on
// stay as they are.
TEST_F(PlainSinkTest, Cp437IsTheBytesWithStandInsAndCrLf) {
  PlainLineSink sink(LineEnds::kCp437CrLf);
  Console console(sink);
  console.SetWindow(1, 5, 80, 6);
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  for (const std::string& line : {every, std::string(), std::string(100, 'w')}) console.WriteLine(line);
  console.Restore();
  std::string shown = " " + std::string(31, '\xA8');
  for (int b = 0x20; b < 0x7F; ++b) shown += static_cast<char>(b);
  shown += '\xA8';
  for (int b = 0x80; b < 256; ++b) shown += static_cast<char>(b);
  EXPECT_EQ(fake.output, shown + "\r\n\r\n" + std::string(100, 'w') + "\r\n");
  // The long line took two rows of the window and scrolled it; the model
  // keeps the bytes.
  EXPECT_EQ(console.RowText(5), std::string(20, 'w') + std::string(60, ' '));
  EXPECT_EQ(fake.writes, 3);
}

// On a terminal that gets plain lines the status line is the current
// line, cut to the terminal's width and erased at the end: by ESC[K, or
// by spaces where the terminal takes no sequences (TERM=dumb) or the
// console takes the bytes as they are (a small Windows console). A pipe or
// a file never gets one.
TEST_F(PlainSinkTest, StatusLineIsTheCurrentLine) {
  const std::string status = "\xFE 1234567890123456789012345";
  struct Case {
    LineEnds ends;
    StatusLine style;
    std::string bytes;
  } cases[] = {
      {LineEnds::kUtf8Lf, StatusLine::kErasedByEscape,
       "\r\xE2\x96\xA0 12345678901234567\x1b[K\r\xE2\x96\xA0 12\x1b[K\r\x1b[K"},
      {LineEnds::kUtf8Lf, StatusLine::kBlankedBySpaces,
       "\r\xE2\x96\xA0 12345678901234567\r\xE2\x96\xA0 12" + std::string(15, ' ') + "\r" +
           std::string(19, ' ') + "\r"},
      {LineEnds::kCp437CrLf, StatusLine::kBlankedBySpaces,
       "\r\xFE 12345678901234567\r\xFE 12" + std::string(15, ' ') + "\r" + std::string(19, ' ') + "\r"},
      {LineEnds::kUtf8Lf, StatusLine::kNone, ""},
      {LineEnds::kCp437CrLf, StatusLine::kNone, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style) * 10 + static_cast<int>(c.ends));
    fake.output.clear();
    PlainLineSink sink(c.ends, c.style, 20);
    Console console(sink);
    console.ShowStatus(status);
    console.ShowStatus("\xFE 12");
    console.ClearStatus();
    console.ClearStatus();
    EXPECT_EQ(fake.output, c.bytes);
    console.WriteLine("x");
    EXPECT_EQ(fake.output, c.bytes + (c.ends == LineEnds::kUtf8Lf ? "x\n" : "x\r\n"));
  }
}

}  // namespace
}  // namespace qdl
