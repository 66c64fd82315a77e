// Numbers as decimal text: the one formatter of the program, for the
// board's texts (IntToStr), the console's control sequences and status
// line, the failure report and the signal handlers. It allocates nothing
// and reads no locale or other global state, so a signal handler may call
// FormatDecimal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qdl {

// The longest text a number takes: "-9223372036854775808".
inline constexpr std::size_t kMaxDecimalLength = 20;

// The digits of value, a '-' before a negative one, no leading zeros or
// blanks, written to out (room for kMaxDecimalLength bytes); returns how
// many bytes were written. Async-signal-safe.
std::size_t FormatDecimal(std::int64_t value, char* out);

// The same text appended to out.
void AppendDecimal(std::string& out, std::int64_t value);

}  // namespace qdl
