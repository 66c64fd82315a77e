// The board's colour codes in display files: 0x0B, "b" and two
// hexadecimal digits (either case), an attribute byte.
#pragma once

#include <cstddef>
#include <string_view>

namespace qdl {

inline constexpr std::size_t kColourCodeBytes = 4;

// The attribute of a colour code at bytes[i], or -1 when none stands there
// (a truncated or malformed code is text).
int ColourCodeAt(std::string_view bytes, std::size_t i);

}  // namespace qdl
