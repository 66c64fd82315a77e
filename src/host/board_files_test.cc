#include "host/board_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/plain_sink.h"
#include "console/run_console.h"
#include "fake_platform.h"
#include "platform/buffered_file.h"
#include "platform/errors.h"
#include "run/run_reporter.h"
#include "test_env.h"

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
    RunNews news;
    RunReporter reports(news);  // the run's, which shows the wait on the console
    EXPECT_EQ(OpenFileWaiting("C:\\QDL\\X.QDL", 0x40, 500, reports, &file), kOk);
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

// A replacement as Windows gives it while another program holds the old
// file open: Replace refused the first `refusals` times, then the new
// file's Close the first `close_refusals` times, each refusal leaving the
// file as it was; a refusal counts as one of `closes`.
class HeldReplacePlatform : public FakePlatform {
 public:
  class NewFile : public BufferedFile {
   public:
    explicit NewFile(HeldReplacePlatform& owner) : owner_(owner) {}
    int Close() override {
      ++owner_.closes;
      if (owner_.close_refusals-- > 0) return owner_.refusal;
      closed_ = true;
      return kOk;
    }

   private:
    HeldReplacePlatform& owner_;
  };

  int Replace(std::string_view, OpenMode, std::unique_ptr<OsFile>* file) override {
    file->reset();
    if (refusals-- > 0) return refusal;
    *file = std::make_unique<NewFile>(*this);
    return kOk;
  }

  int refusal = kHeldByAnother;
  int refusals = 0;
  int close_refusals = 0;
  int closes = 0;
};

// A hold that keeps a banner from its replacement is waited on as a
// share mode is (the status line on a terminal), when Replace meets it
// and when Close does; a hold that outlasts the wait is 5, told apart by
// *held, the new file dropped. A share mode's refusal (the only one the
// POSIX backend gives) is 5 at once, as before.
TEST(WaitStatus, AHeldReplacementIsWaitedOnThenGivenUp) {
  constexpr int kForever = 1 << 30;
  struct Case {
    const char* what;
    int refusal, refusals, close_refusals;
    int replaced, closed;  // the codes of ReplaceWhole and CloseReplacement
    bool held;
    int paused_ms;
  } cases[] = {
      {"a holder that lets go", kHeldByAnother, 5, 0, kOk, kOk, false, 5 * kHeldReplaceIntervalMs},
      {"a holder at the swap", kHeldByAnother, 0, 3, kOk, kOk, false, 3 * kHeldReplaceIntervalMs},
      {"a holder that stays", kHeldByAnother, kForever, 0, kAccessDenied, kOk, true, kShareWaitLimitMs},
      {"a holder that stays at the swap", kHeldByAnother, 0, kForever, kOk, kAccessDenied, false,
       kShareWaitLimitMs},
      {"a share mode", kSharingViolation, 1, 0, kAccessDenied, kOk, false, 0},
      {"a missing directory", kPathNotFound, 1, 0, kPathNotFound, kOk, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeldReplacePlatform held;
    held.refusal = c.refusal;
    held.refusals = c.refusals;
    held.close_refusals = c.close_refusals;
    ScopedPlatform scoped(&held);
    InitConsole(std::make_unique<PlainLineSink>(LineEnds::kUtf8Lf, StatusLine::kErasedByEscape));
    std::unique_ptr<OsFile> file;
    bool still_held = !c.held;
    RunNews news;
    RunReporter reports(news);
    EXPECT_EQ(ReplaceWhole("C:\\FILES\\AREA1\\FL00001.ASC", kWriteShared, reports, &file, &still_held),
              c.replaced);
    EXPECT_EQ(still_held, c.held);
    EXPECT_EQ(file != nullptr, c.replaced == kOk);
    if (file != nullptr) {
      EXPECT_EQ(CloseReplacement(file, "C:\\FILES\\AREA1\\FL00001.ASC", reports), c.closed);
      EXPECT_EQ(file, nullptr);
    }
    EXPECT_EQ(held.paused_ms, c.paused_ms);
    if (c.paused_ms > 0) {
      EXPECT_EQ(held.output.rfind("\r\xE2\x96\xA0 C:\\FILES\\AREA1\\FL00001.ASC is in use: waited 0 s", 0), 0u)
          << held.output;
      EXPECT_TRUE(held.output.ends_with("\r\x1b[K")) << held.output;
    } else {
      EXPECT_EQ(held.output, "");
    }
    testing::ParkConsole();
  }
}

}  // namespace
}  // namespace qdl
