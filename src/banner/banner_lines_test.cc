/*
 * Checks the banner's lines both by byte and by screen column, since a colour code adds bytes but
 * no columns. Single line functions get a colour scheme and hand-filled contents, and one test
 * composes a whole banner and splits it at CR LF. Expected figures are written out as literals, so
 * a change to a width, a padding rule or a code's length shows up as a failing number.
 */
#include "banner/banner_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "banner/credit.h"
#include "board_builder.h"

namespace qdl {
namespace {

// Columns on screen: colour codes (0x0B and three bytes) take none.
int Columns(std::string_view line) {
  int columns = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\x0B') {
      // The loop's own ++i steps past the fourth byte. A code of another length would be
      // miscounted, so the 79-column checks use the default scheme.
      i += 3;
      continue;
    }
    ++columns;
  }
  return columns;
}

std::string S(const Text& t) { return std::string(t); }

// Literals pin the derived constants, for example 76 + 7 * 4 = 104, so a change to kInnerWidth or
// kCodeLength fails here by name.
TEST(BannerLinesTest, WidthsFollowFromTheInnerWidthAndTheCodeLength) {
  EXPECT_EQ(kTitleWidth, 104);
  EXPECT_EQ(kMarksWidth, 112);
  EXPECT_EQ(kAreaSizeWidth, 58);
  EXPECT_EQ(kOfflineWidth, 54);
  EXPECT_EQ(kPopularFileWidth, 92);
  EXPECT_EQ(kUploaderWidth, 84);
  EXPECT_EQ(kMessageWidth, 76);
  EXPECT_EQ(kSystemNameWidth, 44);
}

TEST(BannerLinesTest, FooterSplit) {
  EXPECT_EQ(SplitFooter(70).Left, 1);
  EXPECT_EQ(SplitFooter(70).Right, 1);
  EXPECT_EQ(SplitFooter(40).Left, 15);
  EXPECT_EQ(SplitFooter(40).Right, 15);
}

TEST(BannerLinesTest, TheCreditIsStoredScrambled) {
  const Text credit = DescrambleCredit(StoredCredit());
  EXPECT_EQ(credit.Length(), kCreditLength);
  EXPECT_EQ(S(credit), "File area statistics, written each night from the board's own records.");
  // The readable word must not occur in the stored bytes; otherwise the text would be held in
  // plain form.
  EXPECT_EQ(StoredCredit().find("statistics"), std::string_view::npos);
}

TEST(BannerLinesTest, TitleWorkedExample) {
  const ColourScheme c = DefaultColourScheme();
  BannerContent b;
  b.Area = 7;
  b.AreaName = "Utilities";
  b.ListSecurity = 10;
  b.DownloadSecurity = 20;
  const std::string line = S(TitleLine(c, b));
  // " │" + LabelColour + the centred piece + BorderColour + "│".
  const std::string piece = line.substr(2 + 4, kTitleWidth);
  // The title with its codes is 71 bytes, leaving 104 - 71 = 33 blanks: 16 go in front and the odd
  // one joins those behind.
  EXPECT_EQ(piece.find_first_not_of(' '), 16u);
  EXPECT_EQ(piece.size() - 1 - piece.find_last_not_of(' '), 17u);
  EXPECT_EQ(Columns(line), 79);
}

TEST(BannerLinesTest, EveryLineWithDefaultCodesFillsSeventyNineColumns) {
  const ColourScheme c = DefaultColourScheme();
  BannerContent b;
  b.Area = 65535;
  b.AreaName = "A";
  // Downloads, names and a message are all filled in so that the banner reaches 15 lines, the most
  // BannerText has room for.
  b.Stats.TopDownloads = 3;
  b.Stats.TopFileName = "X.ZIP";
  b.Stats.TopUploader = "Up";
  b.AreaMessage = "Hello";
  b.Date = {2024, 3, 5, 0, 0, 0};
  b.SystemName = "Board";
  b.CreditText = DescrambleCredit(StoredCredit());
  BannerText text;
  ComposeBanner(c, b, text);
  std::string rest;
  const std::vector<std::string> lines = testing::CrLfLines(text.Bytes(), &rest);
  // Nothing may be left over after the last CR LF, so the final line is closed too.
  EXPECT_EQ(rest, "");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(Columns(lines[i]), 79) << "line " << i + 1;
    // Column 1 is a blank; only the top border has a code before it.
    EXPECT_EQ(lines[i][i == 0 ? 4 : 0], ' ');
  }
  EXPECT_EQ(lines.size(), 15u);
  EXPECT_NE(S(DateDividerLine(c, b.Date)).find(" 05-Mar-2024 "), std::string::npos);
}

// An area of terabytes and billions of downloads: the figures past 32 bits
// are shown whole, never wrapped or negative, whatever the machine's long.
TEST(BannerLinesTest, FiguresPastThirtyTwoBitsAreShownWhole) {
  const ColourScheme c = DefaultColourScheme();
  BannerContent b;
  // Cut to signed 32 bits, the first three would show as 65535, 0 and -2147483648; the online
  // count is the largest value that still fits.
  b.Stats.TotalDownloads = 4294967296 + 65535;
  b.Stats.OnlineSize = 8589934592;  // K: 8 TiB
  b.Stats.OfflineSize = 2147483648;
  b.Stats.OnlineCount = 2147483647;
  EXPECT_NE(S(MarksLine(c, b)).find("4295032831"), std::string::npos);
  const std::string sizes = S(SizesLine(c, b.Stats));
  EXPECT_NE(sizes.find("8589934592"), std::string::npos) << sizes;
  EXPECT_NE(sizes.find("2147483648"), std::string::npos) << sizes;
  EXPECT_NE(sizes.find("2147483647"), std::string::npos) << sizes;
  EXPECT_EQ(sizes.find('-'), std::string::npos) << sizes;
}

TEST(BannerLinesTest, CentredPiecesLongerThanTheirWidthAreCut) {
  const ColourScheme c = DefaultColourScheme();
  const std::string line = S(SystemNameLine(c, std::string(60, 'N')));
  // Together the two searches pin the cut at exactly 44 letters: a run of 44 is there, one of 45
  // is not.
  EXPECT_NE(line.find(std::string(44, 'N')), std::string::npos);
  EXPECT_EQ(line.find(std::string(45, 'N')), std::string::npos);
  EXPECT_EQ(Columns(line), 79);
  // A message of blanks is 76 blanks.
  EXPECT_EQ(S(MessageLine(c, "   ")), std::string(" \xB3") + std::string(c.MessageColour) +
                                           std::string(76, ' ') + std::string(c.BorderColour) + "\xB3");
}

// Padding counts bytes, so blanks make up for shorter codes inside a piece: the pieces stay 58 and
// 54 bytes, while the line grows wider than 79 columns.
TEST(BannerLinesTest, ShortOrEmptyCodesKeepTheByteWidths) {
  ColourScheme c = DefaultColourScheme();
  c.LabelColour = ColourCode("\x0B" "b0");  // three bytes
  c.ValueColour = ColourCode();
  BannerStatistics s;
  const std::string line = S(SizesLine(c, s));
  // " │" + L + 58 bytes + L + 54 bytes + B + "│"
  EXPECT_EQ(line.size(), 2 + 3 + 58 + 3 + 54 + 4 + 1u);
  // The empty ValueColour puts nothing before either 0, and the three-byte LabelColour stands
  // directly before the K.
  EXPECT_NE(line.find(" Area Size : 0" "\x0B" "b0K in 0"), std::string::npos);
}

}  // namespace
}  // namespace qdl
