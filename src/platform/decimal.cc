#include "platform/decimal.h"

namespace qdl {

std::size_t FormatDecimal(std::int64_t value, char* out) {
  char digits[kMaxDecimalLength];
  std::size_t n = 0;
  // Digits of the magnitude, taken from a negative value so that the lowest
  // value has one too.
  std::int64_t rest = value < 0 ? value : -value;
  do {
    digits[n++] = static_cast<char>('0' - rest % 10);
    rest /= 10;
  } while (rest != 0);
  std::size_t length = 0;
  if (value < 0) out[length++] = '-';
  while (n > 0) out[length++] = digits[--n];
  return length;
}

void AppendDecimal(std::string& out, std::int64_t value) {
  char text[kMaxDecimalLength];
  out.append(text, FormatDecimal(value, text));
}

}  // namespace qdl
