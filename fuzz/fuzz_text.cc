// The text helpers on any texts and widths.
//
// The input: a width, a maximum, then pieces, each a length byte and that
// many bytes (the last one cut at the input's end): a text, a pattern and
// a replacement. Whatever follows the pieces is one more text, of any
// length. Every helper must keep its promises on all of them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "check.h"
#include "text/short_string.h"
#include "text/text.h"

namespace qdl::fuzz {
namespace {

class Pieces {
 public:
  Pieces(const std::uint8_t* data, std::size_t size)
      : bytes_(reinterpret_cast<const char*>(data), size) {}
  std::uint8_t Byte() {
    if (bytes_.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(bytes_[0]);
    bytes_.remove_prefix(1);
    return b;
  }
  std::string_view Piece() {
    const std::size_t n = std::min<std::size_t>(Byte(), bytes_.size());
    const std::string_view piece = bytes_.substr(0, n);
    bytes_.remove_prefix(n);
    return piece;
  }
  std::string_view Rest() const { return bytes_; }

 private:
  std::string_view bytes_;
};

bool AllBlanks(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

void CheckPadRight(std::string_view s, std::uint8_t width) {
  const Text padded = PadRight(s, width);
  QDL_FUZZ_CHECK(padded.Length() == width);
  const std::size_t kept = std::min<std::size_t>(s.size(), width);
  QDL_FUZZ_CHECK(padded.view().substr(0, kept) == s.substr(0, kept));
  QDL_FUZZ_CHECK(AllBlanks(padded.view().substr(kept)));
}

void CheckCenterText(std::string_view s, std::uint8_t width) {
  const Text centred = CenterText(s, width);
  const Text trimmed = LTrim(RTrim(s));
  QDL_FUZZ_CHECK(centred.view().ends_with(trimmed.view()));
  const std::size_t front = static_cast<std::size_t>(centred.Length() - trimmed.Length());
  QDL_FUZZ_CHECK(AllBlanks(centred.view().substr(0, front)));
  if (trimmed.Length() >= width) {
    QDL_FUZZ_CHECK(front == 0);
  } else {
    QDL_FUZZ_CHECK(front == static_cast<std::size_t>((width - trimmed.Length()) / 2));
  }
  QDL_FUZZ_CHECK(PadRight(CenterText(s, width), width).Length() == width);
}

bool NumberByte(char c) {
  return c == ' ' || c == '+' || c == '-' || c == '$' || (c >= '0' && c <= '9') ||
         (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

void CheckParseNumber(std::string_view s) {
  const ParsedNumber n = ParseNumber(s);
  QDL_FUZZ_CHECK(n.Code >= 0);
  QDL_FUZZ_CHECK(static_cast<std::size_t>(n.Code) <= s.size() + 1);
  if (n.Code != 0) {
    QDL_FUZZ_CHECK(n.Value == 0);
    return;
  }
  QDL_FUZZ_CHECK(std::all_of(s.begin(), s.end(), NumberByte));
  // Its value written out reads back as the same value.
  const ParsedNumber again = ParseNumber(IntToStr(n.Value));
  QDL_FUZZ_CHECK(again.Code == 0 && again.Value == n.Value);
}

bool Contains(std::string_view text, std::string_view pattern) {
  return UpperCase(text).view().find(UpperCase(pattern).view()) != std::string_view::npos;
}

void CheckReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement,
                     std::uint8_t maximum) {
  const Text original(text);
  const std::size_t cut = std::min<std::size_t>(original.Length(), maximum);
  Text target = original;
  ReplaceAll(pattern, replacement, target, maximum);
  if (pattern.empty()) {
    QDL_FUZZ_CHECK(target == original);
    return;
  }
  QDL_FUZZ_CHECK(target.Length() <= maximum);
  if (!Contains(original, pattern)) QDL_FUZZ_CHECK(target == original.view().substr(0, cut));
  // Replacing a pattern by its own bytes changes nothing but the cut and
  // the case of the letters matched.
  Text same = original;
  ReplaceAll(pattern, pattern, same, maximum);
  QDL_FUZZ_CHECK(UpperCase(same) == UpperCase(original.view().substr(0, cut)));
}

void CheckNumbers(std::string_view bytes, std::uint8_t width) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, bytes.data(), std::min<std::size_t>(bytes.size(), sizeof bits));
  const auto value = static_cast<std::int32_t>(bits);
  const ShortString<12> text = IntToStr(value);
  const ParsedNumber n = ParseNumber(text);
  QDL_FUZZ_CHECK(n.Code == 0 && n.Value == value);
  const ShortString<12> padded = ZeroPad(value, width);
  QDL_FUZZ_CHECK(padded.Length() == std::max(text.Length(), std::min<int>(width, 12)));
  QDL_FUZZ_CHECK(padded.view().ends_with(text.view()));
}

}  // namespace
}  // namespace qdl::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qdl::fuzz;
  Pieces in(data, size);
  const std::uint8_t width = in.Byte();
  const std::uint8_t maximum = in.Byte();
  const std::string_view text = in.Piece();
  const std::string_view pattern = in.Piece();
  const std::string_view replacement = in.Piece();
  const std::string_view rest = in.Rest();

  for (const std::string_view s : {text, pattern, replacement, rest}) {
    CheckPadRight(s, width);
    CheckCenterText(s, width);
    CheckParseNumber(s);
  }
  CheckReplaceAll(text, pattern, replacement, maximum);
  CheckReplaceAll(rest, pattern, replacement, maximum);
  CheckNumbers(text, width);
  return 0;
}
