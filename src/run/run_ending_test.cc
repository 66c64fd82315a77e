// The end of the run's figures, formed without allocating: times with
// their offset, the civil date of a Unix second at an offset, and the
// verdict.
#include "run/run_ending.h"

#include <gtest/gtest.h>

#include <string>

namespace qdl {
namespace {

std::string Time(const LocalTime& t, int offset) {
  char buffer[40];
  BoundedText out(buffer, sizeof buffer);
  out.AppendTime(t, offset);
  return std::string(buffer, out.size());
}

TEST(RunEnding, TimesCarryTheirOffset) {
  const LocalTime t{2027, 1, 2, 11, 0, 4};
  EXPECT_EQ(Time(t, 60), "2027-01-02T11:00:04+01:00");
  EXPECT_EQ(Time(t, 0), "2027-01-02T11:00:04+00:00");
  EXPECT_EQ(Time(t, -5 * 60), "2027-01-02T11:00:04-05:00");
  EXPECT_EQ(Time(t, -(3 * 60 + 30)), "2027-01-02T11:00:04-03:30");
  EXPECT_EQ(Time(t, 5 * 60 + 45), "2027-01-02T11:00:04+05:45");
  char small[10];
  BoundedText cut(small, sizeof small);
  cut.AppendTime(t, 0);
  EXPECT_FALSE(cut.Fits());
  EXPECT_EQ(cut.size(), sizeof small);
}

TEST(RunEnding, LocalTimeOfAUnixSecondAtAnOffset) {
  struct Case {
    std::int64_t unix_seconds;
    int offset;
    LocalTime local;
  };
  const Case cases[] = {
      {0, 0, {1970, 1, 1, 0, 0, 0}},
      {-1, 0, {1969, 12, 31, 23, 59, 59}},
      {1798884004, 60, {2027, 1, 2, 11, 0, 4}},
      {1798772404, -4 * 60, {2026, 12, 31, 23, 0, 4}},  // a day and a year back
      {951825600, 0, {2000, 2, 29, 12, 0, 0}},             // a leap day
      {4102444799, 0, {2099, 12, 31, 23, 59, 59}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocalTimeAtOffset(c.unix_seconds, c.offset), c.local) << c.unix_seconds << " at " << c.offset;
    EXPECT_EQ(CivilSeconds(c.local) - std::int64_t{c.offset} * 60, c.unix_seconds);
  }
}

// Good only with exit code 0, no signal, and nothing kept, failed or
// passed over; empty banners are the board's own.
TEST(RunEnding, AGoodNightHasEveryBanner) {
  RunEnding run;
  run.Banners.Written = 3;
  run.Banners.Empty = 1;
  EXPECT_TRUE(GoodNight(run));
  for (const auto change : {+[](RunEnding& r) { r.ExitCode = 1; }, +[](RunEnding& r) { r.Signal = "SIGTERM"; },
                            +[](RunEnding& r) { r.Banners.Kept = 1; }, +[](RunEnding& r) { r.Banners.Failed = 1; },
                            +[](RunEnding& r) { r.Banners.PassedOver = 1; }}) {
    RunEnding bad = run;
    change(bad);
    EXPECT_FALSE(GoodNight(bad));
  }
}

}  // namespace
}  // namespace qdl
