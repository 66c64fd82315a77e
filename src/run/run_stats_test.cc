// The run's document on a clock of the test's own: the times it was
// given, and the duration between them.
#include "run/run_stats.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board_builder.h"
#include "fake_platform.h"
#include "platform/system.h"

namespace qdl {
namespace {

// The clock moves on while the run goes: the duration is the time
// between the start and the end, to the millisecond, and the Unix seconds
// are those of the local times (here UTC).
TEST(RunStats, TheDurationIsTheClocksMoveDuringTheRun) {
  testing::TempDir dir;
  static char arg0[] = "qdlbanr";
  static char* argv[] = {arg0, nullptr};
  const std::unique_ptr<Platform> system = MakeSystemPlatform(1, argv);
  FakePlatform fake(system.get());  // the clock the test's, the files the system's
  ScopedPlatform scoped(&fake);
  fake.now = LocalTime{2027, 1, 2, 11, 0, 4};
  const std::string path = dir / "stats.json";
  RunStats stats(path, "", /*preview=*/false);
  fake.now = LocalTime{2027, 1, 2, 11, 1, 19};
  ASSERT_EQ(stats.Finish(0, ""), 0);
  const std::string document = testing::ReadFile(path);
  for (const char* member : {"\"started\": \"2027-01-02T11:00:04+00:00\"", "\"started_unix\": 1798887604",
                             "\"ended\": \"2027-01-02T11:01:19+00:00\"", "\"ended_unix\": 1798887679",
                             "\"duration_seconds\": 75.000", "\"verdict\": \"good\""}) {
    EXPECT_NE(document.find(member), std::string::npos) << member << " in\n" << document;
  }
}

}  // namespace
}  // namespace qdl
