/*
 * Tries valid texts, impossible dates and near misses of the format, then the fields of one parsed
 * text.
 */
#include "platform/common/fixed_time.h"

#include <gtest/gtest.h>

namespace qdl {
namespace {

TEST(FixedTime, ParsesRealDatesOnly) {
  struct Case {
    const char* text;
    bool ok;
  };
  // 29 February passes in 2012 and fails in 2011. The one-digit month and the trailing space fail
  // by length, 18 and 20 bytes instead of 19.
  const Case cases[] = {
      {"2011-03-05 07:08:09", true},  {"2012-02-29 23:59:59", true},
      {"2011-02-29 00:00:00", false}, {"2011-13-01 00:00:00", false},
      {"2011-00-10 00:00:00", false}, {"2011-03-05 24:00:00", false},
      {"2011-03-05 07:60:00", false}, {"2011-03-05T07:08:09", false},
      {"2011-3-05 07:08:09", false},  {"2011-03-05 07:08:09 ", false},
      {"", false},
  };
  for (const Case& c : cases) {
    LocalTime t;
    EXPECT_EQ(ParseFixedTime(c.text, &t), c.ok) << c.text;
  }
  LocalTime t;
  ASSERT_TRUE(ParseFixedTime("2011-03-05 07:08:09", &t));
  EXPECT_EQ(t, (LocalTime{2011, 3, 5, 7, 8, 9}));
}

}  // namespace
}  // namespace qdl
