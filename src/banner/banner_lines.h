// The lines of a banner, each composed as bytes in one place.
//
// The box is 79 columns: a blank in column 1, the box in columns 2 to 79,
// 76 columns inside. Colour codes take bytes but no columns, so a padded
// piece that holds k codes is 76 (or 38, its half) plus k code lengths
// bytes wide; with codes of four bytes, every default code's length, each
// line fills exactly 79 columns.
#pragma once

#include <cstdint>
#include <string_view>

#include "banner/colour_scheme.h"
#include "banner/statistics.h"
#include "platform/platform.h"
#include "text/short_string.h"

namespace qdl {

inline constexpr int kInnerWidth = 76;
inline constexpr int kHalfWidth = kInnerWidth / 2;
inline constexpr int kCodeLength = 4;
inline constexpr int kDecorationWidth = 16;  // " ░▒▓█▓▒░░▒▓█▓▒░ "

inline constexpr int kTitleWidth = kInnerWidth + 7 * kCodeLength;           // 104
inline constexpr int kMarksWidth = kInnerWidth + 9 * kCodeLength;           // 112
inline constexpr int kAreaSizeWidth = kHalfWidth + 5 * kCodeLength;         // 58
inline constexpr int kOfflineWidth = kHalfWidth + 4 * kCodeLength;          // 54
inline constexpr int kPopularFileWidth = kInnerWidth + 4 * kCodeLength;     // 92
inline constexpr int kUploaderWidth = kInnerWidth + 2 * kCodeLength;        // 84
inline constexpr int kMessageWidth = kInnerWidth;                           // 76
inline constexpr int kSystemNameWidth = kInnerWidth - 2 * kDecorationWidth;  // 44

// What one banner shows besides its colours.
struct BannerContent {
  std::int32_t Area = 0;
  ShortString<42> AreaName;
  std::uint16_t ListSecurity = 0;
  std::uint16_t DownloadSecurity = 0;
  char AgeCheckMark = ' ';
  char FreePathMark = ' ';
  BannerStatistics Stats;  // sizes in K
  ShortString<76> AreaMessage;
  LocalTime Date;
  Text SystemName;
  Text CreditText;
};

Text TopBorderLine(const ColourScheme& c);
Text TitleLine(const ColourScheme& c, const BannerContent& b);
Text DateDividerLine(const ColourScheme& c, const LocalTime& date);
Text BlankBoxLine();
Text MarksLine(const ColourScheme& c, const BannerContent& b);
Text SizesLine(const ColourScheme& c, const BannerStatistics& s);
Text PopularFileLine(const ColourScheme& c, const BannerStatistics& s);
Text UploaderLine(const ColourScheme& c, const BannerStatistics& s);
Text MessageDividerLine();
Text MessageLine(const ColourScheme& c, std::string_view message);
Text FooterDividerLine();
Text SystemNameLine(const ColourScheme& c, std::string_view system_name);
Text ClosingLine(const ColourScheme& c, std::string_view credit_text);

// The two runs of "═" around the credit text of length t.
struct FooterSplit {
  int Left = 0;
  int Right = 0;
};
FooterSplit SplitFooter(int credit_length);

// The whole banner: 9 to 15 lines, each with CR LF.
class BannerText {
 public:
  void AddLine(std::string_view line);
  std::string_view Bytes() const { return std::string_view(bytes_, size_); }

 private:
  static constexpr std::size_t kCapacity = std::size_t{15} * (kMaxText + 2);
  char bytes_[kCapacity];
  std::size_t size_ = 0;
};

void ComposeBanner(const ColourScheme& c, const BannerContent& b, BannerText& out);

}  // namespace qdl
