// The credit text of the banner's closing line, held only in scrambled form.
#pragma once

#include <string_view>

#include "text/short_string.h"

namespace qdl {

inline constexpr int kCreditLength = 70;

// The stored (scrambled) credit, kCreditLength bytes.
std::string_view StoredCredit();

// Byte i of the stored text (1-based) becomes its 4-bit halves swapped,
// XORed with (i + K) AND 0xFF, and goes in front of the result: the last
// stored byte gives the first character.
Text DescrambleCredit(std::string_view stored);

}  // namespace qdl
