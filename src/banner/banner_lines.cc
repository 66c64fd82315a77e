/*
 * Builds one banner's text, a box of code page 437 lines with colour codes between. ComposeBanner
 * picks the lines the content calls for and BannerText collects them. Varying parts are padded to
 * fixed widths to keep the right side in its column. The top line sets the border colour, and
 * lines that leave it return to it before they end, so the dividers and blank lines, which name no
 * colour, rely on the line above.
 */
#include "banner/banner_lines.h"

#include <cstring>

#include "text/date_text.h"
#include "text/text.h"

namespace qdl {

namespace {

// Code page 437 drawing characters.
constexpr char kDoubleLine = '\xCD';  // ═
constexpr char kSingleLine = '\xC4';  // ─
constexpr const char* kTopLeft = "\xD5";       // ╒
constexpr const char* kTopRight = "\xB8";      // ╕
constexpr const char* kSide = "\xB3";          // │
constexpr const char* kLeftTee = "\xC3";       // ├
constexpr const char* kRightTee = "\xB4";      // ┤
constexpr const char* kSquare = "\xFE";        // ■
constexpr const char* kHalfBlock = "\xDD";     // ▌
constexpr const char* kBottomLeft = "\xD4";    // ╘
constexpr const char* kCreditLeft = "\xB5";    // ╡
constexpr const char* kCreditRight = "\xC6";   // ╞
constexpr const char* kBottomRight = "\xBE";   // ╛
constexpr const char* kDecoration =
    " \xB0\xB1\xB2\xDB\xB2\xB1\xB0\xB0\xB1\xB2\xDB\xB2\xB1\xB0 ";  // " ░▒▓█▓▒░░▒▓█▓▒░ "

// CenterText trims both ends and puts half the spare width in front, rounded down; PadRight then
// fills the right or cuts what is too long. Five bytes in a width of 10 get 2 blanks before and 3
// after.
Text Centred(std::string_view text, int width) {
  const auto w = static_cast<std::uint8_t>(width);
  return PadRight(CenterText(text, w), w);
}

Text LeftAligned(std::string_view text, int width) {
  return PadRight(text, static_cast<std::uint8_t>(width));
}

Text Run(char c, int count) { return Replicate(c, static_cast<std::uint8_t>(count)); }

Text Blanks(int count) { return Run(' ', count); }

// " │" + LabelColour + piece + BorderColour + "│": the lines whose whole
// inside is one padded piece.
Text BoxedPiece(const ColourScheme& c, std::string_view piece) {
  return Join({" ", kSide, c.LabelColour, piece, c.BorderColour, kSide});
}

// Takes the mark by reference because the view points at the caller's character; a by-value
// parameter would be gone on return.
std::string_view Mark(const char& mark) { return std::string_view(&mark, 1); }

}  // namespace

Text TopBorderLine(const ColourScheme& c) {
  return Join({c.BorderColour, " ", kTopLeft, Run(kDoubleLine, kInnerWidth), kTopRight});
}

Text TitleLine(const ColourScheme& c, const BannerContent& b) {
  // The width counts bytes, so the colour codes inside the piece use up part of kTitleWidth:
  // adding or removing one here shifts the right side.
  const Text piece = Join({" Area ", c.ValueColour, IntToStr(b.Area), c.LabelColour, "-", c.ValueColour,
                           b.AreaName, c.LabelColour, "  List Sec: ", c.ValueColour, IntToStr(b.ListSecurity),
                           c.LabelColour, "  D/L Sec: ", c.ValueColour, IntToStr(b.DownloadSecurity), " "});
  return BoxedPiece(c, Centred(piece, kTitleWidth));
}

Text DateDividerLine(const ColourScheme& c, const LocalTime& date) {
  // The dashes are fixed at 31 and 30; with the squares and blanks they take 65 columns beside the
  // date, so the right side lines up only while DateText keeps its length.
  return Join({" ", kLeftTee, Run(kSingleLine, 31), kSquare, c.DividerColour, " ", DateText(date), " ",
               c.BorderColour, kSquare, Run(kSingleLine, 30), kRightTee});
}

Text BlankBoxLine() { return Join({" ", kSide, Blanks(kInnerWidth), kSide}); }

Text MarksLine(const ColourScheme& c, const BannerContent& b) {
  const Text piece = Join({" Age Check ", c.BracketColour, "[", c.ValueColour, Mark(b.AgeCheckMark), c.BracketColour,
                           "] ", c.LabelColour, "      Free Path ", c.BracketColour, "[", c.ValueColour,
                           Mark(b.FreePathMark), c.BracketColour, "] ", c.LabelColour, "      Total Downloads : ",
                           c.ValueColour, Int64ToStr(b.Stats.TotalDownloads)});
  // Left aligned, not centred, so the brackets keep their columns however long the download total
  // is.
  return BoxedPiece(c, LeftAligned(piece, kMarksWidth));
}

Text SizesLine(const ColourScheme& c, const BannerStatistics& s) {
  // The first piece opens with LabelColour again although it stands just
  // before it: the widths count that code.
  const Text online = Join({c.LabelColour, " Area Size : ", c.ValueColour, Int64ToStr(s.OnlineSize), c.LabelColour,
                            "K in ", c.ValueColour, IntToStr(s.OnlineCount), c.LabelColour, " file(s)"});
  const Text offline = Join({"   Offline : ", c.ValueColour, Int64ToStr(s.OfflineSize), c.LabelColour, "K in ",
                             c.ValueColour, IntToStr(s.OfflineCount), c.LabelColour, " file(s)"});
  // The halves are padded separately, so a longer online figure within its width does not move the
  // offline one.
  return BoxedPiece(
      c, Join({LeftAligned(online, kAreaSizeWidth), c.LabelColour, LeftAligned(offline, kOfflineWidth)}));
}

Text PopularFileLine(const ColourScheme& c, const BannerStatistics& s) {
  const Text piece = Join({" Most popular file in area: ", c.PopularFileColour, s.TopFileName, " ", c.BracketColour,
                           "[", c.ValueColour, IntToStr(s.TopDownloads), c.BracketColour, "]"});
  return BoxedPiece(c, Centred(piece, kPopularFileWidth));
}

Text UploaderLine(const ColourScheme& c, const BannerStatistics& s) {
  const Text piece = Join({"Thanks to ", c.UploaderColour, s.TopUploader, c.LabelColour, " for uploading this file"});
  return BoxedPiece(c, Centred(piece, kUploaderWidth));
}

Text MessageDividerLine() { return Join({" ", kLeftTee, Run(kSingleLine, kInnerWidth), kHalfBlock}); }

Text MessageLine(const ColourScheme& c, std::string_view message) {
  return Join({" ", kSide, c.MessageColour, Centred(message, kMessageWidth), c.BorderColour, kSide});
}

Text FooterDividerLine() { return Join({" ", kLeftTee, Run(kSingleLine, kInnerWidth), kRightTee}); }

Text SystemNameLine(const ColourScheme& c, std::string_view system_name) {
  return Join({" ", kSide, c.FooterColour, kDecoration, c.SystemNameColour, Centred(system_name, kSystemNameWidth),
               c.FooterColour, kDecoration, c.BorderColour, kSide});
}

// Shares out the double lines on either side of the credit until they and the frame reach 78. A
// 30-byte credit makes a frame of 37, rounded up to 38; both sides start at 10 and grow together
// to 20.
FooterSplit SplitFooter(int credit_length) {
  // The 7 are the leading blank, the two corners, the two brackets and the blanks around the
  // credit.
  int frame = credit_length + 7;
  FooterSplit split;
  split.Left = ((78 - frame) / 2) / 2;
  if (frame % 2 != 0) ++frame;
  split.Right = ((78 - frame) / 2) / 2;
  do {
    ++split.Left;
    ++split.Right;
  } while (split.Left + split.Right + frame < 78);
  return split;
}

Text ClosingLine(const ColourScheme& c, std::string_view credit_text) {
  const FooterSplit split = SplitFooter(static_cast<int>(credit_text.size()));
  return Join({" ", kBottomLeft, Run(kDoubleLine, split.Left), kCreditLeft, " ", c.CreditColour, credit_text,
               c.BorderColour, " ", kCreditRight, Run(kDoubleLine, split.Right), kBottomRight});
}

// A full banner is 15 lines, and bytes_ must have room for all of them with their CR LF.
void BannerText::AddLine(std::string_view line) {
  std::memcpy(bytes_ + size_, line.data(), line.size());
  size_ += line.size();
  bytes_[size_++] = '\r';
  bytes_[size_++] = '\n';
}

// Appends to out without emptying it, so each banner needs a fresh one.
void ComposeBanner(const ColourScheme& c, const BannerContent& b, BannerText& out) {
  out.AddLine(TopBorderLine(c));
  out.AddLine(TitleLine(c, b));
  out.AddLine(DateDividerLine(c, b.Date));
  out.AddLine(BlankBoxLine());
  out.AddLine(MarksLine(c, b));
  out.AddLine(SizesLine(c, b.Stats));
  // At zero the top file's name and uploader are empty, so there is nothing to show.
  if (b.Stats.TopDownloads > 0) {
    out.AddLine(BlankBoxLine());
    out.AddLine(PopularFileLine(c, b.Stats));
    out.AddLine(BlankBoxLine());
    out.AddLine(UploaderLine(c, b.Stats));
  }
  if (!b.AreaMessage.empty()) {
    out.AddLine(MessageDividerLine());
    out.AddLine(MessageLine(c, b.AreaMessage));
  }
  out.AddLine(FooterDividerLine());
  out.AddLine(SystemNameLine(c, b.SystemName));
  out.AddLine(ClosingLine(c, b.CreditText));
}

}  // namespace qdl
