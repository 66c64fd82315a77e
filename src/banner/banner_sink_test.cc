#include "banner/banner_sink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board_builder.h"
#include "console/plain_sink.h"
#include "console/run_console.h"
#include "failure/failure.h"
#include "fake_platform.h"
#include "host/board_files.h"
#include "host/host_state.h"
#include "host/names.h"
#include "log/activity_log.h"
#include "platform/errors.h"
#include "run/run_reporter.h"
#include "test_env.h"

namespace qdl {
namespace {

// Every replacement refused with the test's code.
class RefusingPlatform : public FakePlatform {
 public:
  using FakePlatform::FakePlatform;
  int Replace(std::string_view, OpenMode, std::unique_ptr<OsFile>* file) override {
    file->reset();
    return code;
  }
  int code = kOk;
};

// A banner that cannot be had passes its area over: without a word where
// the board has no banner to be had (no directory, no right to make it,
// another program's share mode); with the report of a file that does not
// open, on the console and in the log, where the operator should hear of
// it: a hold that outlasted the wait, a network share gone for a moment.
TEST(BoardBanners, ABannerThatCannotBeHadIsReportedWhereItShouldBe) {
  const std::string dir = testing::MakeTempDir();
  RefusingPlatform fake(testing::SystemPlatform());
  ScopedPlatform scoped(&fake);
  InitConsole(std::make_unique<PlainLineSink>(LineEnds::kUtf8Lf));
  HostSettings host;
  host.SystemPath = dir + "\\";
  host.Config.FileBasePath = "C:\\FILES\\";
  host.Config.LogPath = dir + "/QDL.LOG";
  InstallHost(host);
  RunNews news;
  RunReporter reports_(news);
  OpenLog("QHD", "QDLBANR", "WIN32", reports_);
  const std::string name = std::string(AreaBannerFileName(1));
  struct Case {
    int code;
    int reported;  // the code of the report; 0: none
    int paused_ms;
  } cases[] = {
      {kPathNotFound, 0, 0},
      {kAccessDenied, 0, 0},
      {kSharingViolation, 0, 0},
      {kHeldByAnother, kAccessDenied, kShareWaitLimitMs},
      {kNetworkError, kNetworkError, 0},
      {kNetworkNameGone, kNetworkNameGone, 0},
      {kTimedOut, kTimedOut, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    fake.code = c.code;
    fake.events.clear();
    fake.paused_ms = 0;
    BannerFile banner;
    banner.Name = AreaBannerFileName(1);
    EXPECT_NE(BoardBanners().StartBanner(1, AreaRecord{}, banner, reports_), kOk);
    EXPECT_EQ(banner.File, nullptr);
    EXPECT_EQ(fake.paused_ms, c.paused_ms);
    if (c.reported == 0) {
      EXPECT_TRUE(fake.events.empty());
      continue;
    }
    const std::string text = "Error " + std::to_string(c.reported) + " opening " + name;
    EXPECT_EQ(fake.events, (std::vector<std::string>{"out:\xE2\x96\xA0 " + text + "\n",
                                                     "log:> 07:08:09  " + text + "\r\n"}));
  }
  CloseLog();
  testing::ParkConsole();
  testing::RemoveTree(dir);
}

}  // namespace
}  // namespace qdl
