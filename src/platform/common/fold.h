// Case as the board's programs know it: the letters a to z have capitals
// A to Z, and every other byte (code page 437's letters above 0x7F among
// them) is only itself. The one home of that rule: upper-casing texts,
// matching names, wildcards and environment names all fold through it.
#pragma once

#include <cstddef>
#include <string_view>

namespace qdl {

// A to Z for a to z, every other byte unchanged.
constexpr char FoldByte(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

// A to Z or a to z.
constexpr bool IsAsciiLetter(char c) { return FoldByte(c) >= 'A' && FoldByte(c) <= 'Z'; }

// <0, 0, >0 as strcmp, on folded unsigned bytes.
inline int CompareFolded(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(FoldByte(a[i]));
    const auto y = static_cast<unsigned char>(FoldByte(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

inline bool SameFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareFolded(a, b) == 0;
}

}  // namespace qdl
