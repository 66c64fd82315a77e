/*
 * Runs one table of values, zero and both 64-bit limits among them, through both formatting
 * functions.
 */
#include "platform/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace qdl {
namespace {

TEST(Decimal, DigitsWithASignAndNoPadding) {
  struct Case {
    std::int64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {10, "10"},
      {110114, "110114"},
      {-1, "-1"},
      {-2147483648LL, "-2147483648"},
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    char out[kMaxDecimalLength];
    // FormatDecimal writes no terminating NUL, and the lowest value fills all 20 bytes, so the
    // returned length must bound the string.
    EXPECT_EQ(std::string(out, FormatDecimal(c.value, out)), c.text);
    // A non-empty start shows that AppendDecimal keeps earlier text.
    std::string appended = "x=";
    AppendDecimal(appended, c.value);
    EXPECT_EQ(appended, std::string("x=") + c.text);
  }
}

}  // namespace
}  // namespace qdl
