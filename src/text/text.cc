/*
 * Trims, pads, joins and converts the program's length-counted strings, and parses numbers out of
 * text. The functions keep no state: they read views and return new values, and the cut to a
 * string's maximum happens as the result is built; ReplaceAll instead rewrites the caller's
 * string. Number formatting is layered, TwoDigits on ZeroPad on IntToStr on Int64ToStr.
 */
#include "text/text.h"

#include <cstring>

#include "platform/common/fold.h"
#include "platform/decimal.h"

namespace qdl {

namespace {

constexpr char kBlank = ' ';

// As LTrim(RTrim(s)) without a copy between: the right-trimmed text cut
// to 255 bytes as RTrim's result is, then trimmed on the left.
std::string_view Trimmed(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == kBlank) --n;
  // The cut comes before the left trim: 10 blanks and 250 letters become 255 bytes, then 245
  // letters.
  if (n > static_cast<std::size_t>(kMaxText)) n = kMaxText;
  std::size_t i = 0;
  while (i < n && s[i] == kBlank) ++i;
  return s.substr(i, n - i);
}

}  // namespace

Text UpperCase(std::string_view s) {
  Text out(s);
  // No bounds check is needed below, since out already holds at most 255 bytes.
  char upper[kMaxText];
  for (int i = 0; i < out.Length(); ++i) upper[i] = FoldByte(out.data()[i]);
  out = std::string_view(upper, static_cast<std::size_t>(out.Length()));
  return out;
}

Text RTrim(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == kBlank) --n;
  return Text(s.substr(0, n));
}

Text LTrim(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == kBlank) ++i;
  return Text(s.substr(i));
}

Text AddBackslash(std::string_view path) {
  Text out = RTrim(path);
  if (!out.empty() && out[out.Length() - 1] != '\\') out += '\\';
  return out;
}

Text CenterText(std::string_view s, std::uint8_t width) {
  const std::string_view trimmed = Trimmed(s);
  if (trimmed.size() >= width) return Text(trimmed);
  // The return above keeps this subtraction from wrapping. The division rounds down: width 7 and 2
  // bytes leave 5, so 2 blanks go in front.
  Text centred = Replicate(kBlank, static_cast<std::uint8_t>((width - trimmed.size()) / 2));
  centred += trimmed;
  return centred;
}

Text PadRight(std::string_view s, std::uint8_t width) {
  if (s.size() >= width) return Text(s.substr(0, width));
  // width is at most 255 and the text is shorter than width here, so text and blanks fit.
  char bytes[kMaxText];
  std::memcpy(bytes, s.data(), s.size());
  std::memset(bytes + s.size(), kBlank, width - s.size());
  return Text(std::string_view(bytes, width));
}

Text Replicate(char c, std::uint8_t count) {
  char bytes[kMaxText];
  std::memset(bytes, c, count);
  return Text(std::string_view(bytes, count));
}

ShortString<20> Int64ToStr(std::int64_t value) {
  char out[kMaxDecimalLength];
  return ShortString<20>(std::string_view(out, FormatDecimal(value, out)));
}

ShortString<12> IntToStr(std::int32_t value) { return Int64ToStr(value); }

ShortString<12> ZeroPad(std::int32_t value, std::uint8_t width) {
  const ShortString<12> number = IntToStr(value);
  // 12 is the capacity of the result, so the zeros and the number joined below lose nothing.
  const int field = width > 12 ? 12 : width;
  if (number.Length() >= field) return number;
  return Replicate('0', static_cast<std::uint8_t>(field - number.Length())) + number;
}

ShortString<2> TwoDigits(std::uint16_t value) { return ZeroPad(value, 2); }

ParsedNumber ParseNumber(std::string_view text) {
  const auto fail = [](std::size_t index) {
    // The index counts from 0 and Code from 1, so a stop at the very first byte still differs from
    // success.
    return ParsedNumber{0, static_cast<std::int32_t>(index + 1)};
  };
  std::size_t i = 0;
  while (i < text.size() && text[i] == kBlank) ++i;
  if (i == text.size()) return fail(i);
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
    if (i == text.size()) return fail(i);
  }
  std::uint64_t value = 0;
  if (text[i] == '$') {
    ++i;
    if (i == text.size()) return fail(i);
    for (; i < text.size(); ++i) {
      const char c = text[i];
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else {
        return fail(i);
      }
      value = value * 16 + static_cast<std::uint64_t>(digit);
      // Testing after each digit keeps value within 32 bits before the next multiplication, so the
      // 64-bit sum cannot overflow.
      if (value > 0xFFFFFFFFu) return fail(i);
    }
  } else {
    // The magnitude may reach 2^31 only when a "-" makes it the lowest value.
    const std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (c < '0' || c > '9') return fail(i);
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
      if (value > limit) return fail(i);
    }
  }
  auto bits = static_cast<std::uint32_t>(value);
  // Unsigned negation is defined for 2^31 too: 0 - 0x80000000 is 0x80000000 again, the bits of
  // -2147483648. Hexadecimal input uses all 32 bits, so $FFFFFFFF becomes -1.
  if (negative) bits = 0u - bits;
  return ParsedNumber{static_cast<std::int32_t>(bits), 0};
}

bool BitSet(std::uint8_t bit, std::uint16_t value) {
  return bit <= 15 && ((value >> bit) & 1u) != 0;
}

void ReplaceAll(std::string_view pattern, std::string_view replacement, Text& target,
                std::uint8_t maximum) {
  if (pattern.empty()) return;
  const Text upper_pattern = UpperCase(pattern);
  Text result;
  Text rest = target;
  for (;;) {
    // The search runs on an upper-cased copy while the pieces are taken from rest, so unmatched
    // text keeps its case. Folding is byte for byte, so p is valid in both.
    const Text upper_rest = UpperCase(rest);
    const std::size_t p = upper_rest.view().find(upper_pattern.view());
    if (p == std::string_view::npos) {
      result = result + rest;
      break;
    }
    result = result + rest.view().substr(0, p);
    result = result + replacement;
    // The pattern is not empty, so rest shrinks each round and the loop ends. The source is rest's
    // own bytes, which the memmove in ShortString allows.
    rest = rest.view().substr(p + static_cast<std::size_t>(upper_pattern.Length()));
  }
  target = result.view().substr(0, maximum);
}

}  // namespace qdl
