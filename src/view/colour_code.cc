/*
 * Reads a four-byte colour code at a given position and joins its two hexadecimal digits into one
 * attribute value.
 */
#include "view/colour_code.h"

namespace qdl {

namespace {

constexpr char kColourCode = 0x0B;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int ColourCodeAt(std::string_view bytes, std::size_t i) {
  // The size test comes first, so the bytes read after it exist.
  if (i + 3 >= bytes.size() || bytes[i] != kColourCode || bytes[i + 1] != 'b') return -1;
  const int high = HexDigit(bytes[i + 2]);
  const int low = HexDigit(bytes[i + 3]);
  if (high < 0 || low < 0) return -1;
  return high * 16 + low;
}

}  // namespace qdl
