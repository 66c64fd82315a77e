#include "host/board_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/plain_sink.h"
#include "failure/run_console.h"
#include "fake_platform.h"
#include "platform/errors.h"

namespace qdl {
namespace {

// Refuses the first opens as another program's share mode would.
class HeldPlatform : public FakePlatform {
 public:
  int Open(std::string_view, OpenMode, std::unique_ptr<OsFile>* file) override {
    file->reset();
    return refusals-- > 0 ? kSharingViolation : kOk;
  }
  int refusals = 0;
};

TEST(WaitStatus, SaysWhichFileHowLongAndThatTheWaitEnds) {
  EXPECT_EQ(WaitStatusText("C:\\QDL\\CONFIG.QDL", 12345),
            "\xFE C:\\QDL\\CONFIG.QDL is in use: waited 12 s (gives up after 10 min)");
  // A long path keeps its end, the file's name; the line fits 79 columns.
  const std::string deep = "C:\\" + std::string(120, 'D') + "\\FLH00001.BBS";
  const std::string text = WaitStatusText(deep, 0);
  EXPECT_EQ(text.size(), 79u);
  EXPECT_EQ(text.rfind("\xFE ...DDD", 0), 0u);
  EXPECT_NE(text.find("\\FLH00001.BBS is in use: waited 0 s"), std::string::npos);
}

// Someone at a terminal sees the wait, once a second, and the line goes
// when it ends; a batch's output gets nothing of it.
TEST(WaitStatus, ShownOnlyWhileAWatchedOpenWaits) {
  for (const bool watched : {true, false}) {
    HeldPlatform held;
    held.refusals = 5;
    ScopedPlatform scoped(&held);
    InitConsole(std::make_unique<PlainLineSink>(LineEnds::kUtf8Lf,
                                                watched ? StatusLine::kErasedByEscape : StatusLine::kNone));
    std::unique_ptr<OsFile> file;
    EXPECT_EQ(OpenFileWaiting("C:\\QDL\\X.QDL", 0x40, 500, &file), kOk);
    EXPECT_EQ(held.paused_ms, 2500);
    if (!watched) {
      EXPECT_EQ(held.output, "");
      continue;
    }
    const std::string line = "\r\xE2\x96\xA0 C:\\QDL\\X.QDL is in use: waited ";
    const std::string tail = " s (gives up after 10 min)\x1b[K";
    EXPECT_EQ(held.output, line + "0" + tail + line + "1" + tail + line + "2" + tail + "\r\x1b[K");
  }
}

}  // namespace
}  // namespace qdl
