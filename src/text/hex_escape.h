// A byte that must not reach a terminal as it is (a control byte, or one
// that is not plain ASCII), shown as "\xNN": the escape of the failure
// reports and of the command line's refusals.
#pragma once

#include <string>

namespace qdl {

// Appends "\x" and the byte's two hexadecimal digits, in upper case.
inline void AppendHexEscape(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

}  // namespace qdl
