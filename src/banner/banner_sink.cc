#include "banner/banner_sink.h"

#include <string>

#include "failure/failure.h"
#include "host/board_files.h"
#include "platform/errors.h"

namespace qdl {

namespace {

// Banners are written while every other program may go on reading and
// writing them.
constexpr OpenMode kBannerMode = kWriteShared;

// Where a banner cannot be started. No directory for the area, or a banner
// that another program's share mode keeps from being opened to be
// replaced: passed over without a word. A banner that another program
// still holds open after the wait (on Windows, where an open file cannot
// be replaced), or one on a network share that went away for a moment, is
// reported as a file that does not open, and passed over. True when
// reported.
bool ReportPassedOver(int code, bool held, std::string_view name, RunReports& reports) {
  if (!held && !NetworkShareLost(code)) return false;
  reports.DataFileNotOpened(code, name);
  return true;
}

// The old banner stays as it is until the new one is whole (BannerFile).
class Board final : public BannerSink {
 public:
  int StartBanner(std::int32_t, const AreaRecord&, BannerFile& banner, RunReports& reports) override {
    bool held = false;
    const int code = ReplaceWhole(banner.Name, kBannerMode, reports, &banner.File, &held);
    if (code != kOk) ReportPassedOver(code, held, banner.Name, reports);
    return code;
  }

  // The banners that wait for their barrier go in place and on the disk.
  void WalkEnded() override {
    std::string failed;
    const int code = Os().FinishReplacements(&failed);
    if (code != kOk) FailedFileOperation(code, failed);
  }
};

}  // namespace

BannerSink& BoardBanners() {
  static Board board;
  return board;
}

int ProbeBoardBanner(std::string_view name, RunReports& reports, bool* reported) {
  bool held = false;
  const int code = ProbeReplaceWhole(name, kBannerMode, reports, &held);
  const bool said = code != kOk && ReportPassedOver(code, held, name, reports);
  if (reported != nullptr) *reported = said;
  return code;
}

}  // namespace qdl
