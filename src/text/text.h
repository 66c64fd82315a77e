// Formatting, trimming and conversion helpers on ShortStrings.
//
// None of them writes anywhere or fails: a conversion that cannot be made
// says so through the code ParseNumber returns. A blank is the byte 0x20
// alone; upper-casing touches a to z only, never code-page-437 letters.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/short_string.h"

namespace qdl {

Text UpperCase(std::string_view s);
Text RTrim(std::string_view s);
Text LTrim(std::string_view s);

// RTrim, then a backslash appended unless the text is empty or already ends
// with one (a 255-byte path has no room and stays as it is).
Text AddBackslash(std::string_view path);

// The text trimmed on both sides with (width - length) div 2 blanks in
// front; nothing is added on the right and nothing is cut. Always used as
// PadRight(CenterText(s, w), w).
Text CenterText(std::string_view s, std::uint8_t width);

// Exactly width bytes: s cut at width, or s followed by blanks.
Text PadRight(std::string_view s, std::uint8_t width);

Text Replicate(char c, std::uint8_t count);

// Decimal, right-aligned in a field of width bytes (at most 12, never
// narrower than the number), every blank of the field turned into "0": so
// ZeroPad(-5, 4) is "00-5".
ShortString<12> ZeroPad(std::int32_t value, std::uint8_t width);

// ZeroPad(value, 2) cut to two bytes: TwoDigits(123) is "12".
ShortString<2> TwoDigits(std::uint16_t value);

ShortString<12> IntToStr(std::int32_t value);
// The same for sums that may pass the 32-bit range.
ShortString<20> Int64ToStr(std::int64_t value);

struct ParsedNumber {
  std::int32_t Value = 0;
  // 0 on success, else the 1-based position where the conversion stopped.
  std::int32_t Code = 0;
};

// Leading blanks, an optional sign, then decimal digits or "$" and
// hexadecimal digits, running to the end of the text. A decimal number
// outside the 32-bit signed range, or a hexadecimal one of more than 32
// bits, fails at the digit that no longer fits.
ParsedNumber ParseNumber(std::string_view text);

// Bit number `bit` of value; bits above 15 are never set.
bool BitSet(std::uint8_t bit, std::uint16_t value);

// Replaces every occurrence of pattern in target, letters a to z matched in
// either case, from left to right without overlaps; replacements are never
// searched again. The result is cut to maximum bytes.
void ReplaceAll(std::string_view pattern, std::string_view replacement, Text& target,
                std::uint8_t maximum);

}  // namespace qdl
