#include "banner/banner_sink.h"

#include <string>
#include <utility>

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
// be replaced), one that can be neither replaced nor written in place (on
// Windows, an ACL or a folder that refuses both), or one on a network
// share that went away for a moment, is reported as a file that does not
// open, and passed over. True when reported.
// A holder is named on standard error too, as holding the banner now
// where the run has not waited for it (a preview).
bool ReportPassedOver(int code, ReplaceRefusal refusal, std::string_view name, RunReports& reports,
                      bool waited = true) {
  if (refusal == ReplaceRefusal::kOther && !NetworkShareLost(code)) return false;
  reports.DataFileNotOpened(code, name);
  if (refusal == ReplaceRefusal::kHeld) ReportHolder(name, /*now=*/!waited, reports);
  return true;
}

// The old banner stays as it is until the new one is whole (BannerFile).
class Board final : public BannerSink {
 public:
  // One attempt, without waiting: what it meets, but a holder, is
  // StartBanner's.
  bool HeldNow(BannerFile& banner) override {
    const int code = TryReplaceWhole(banner.Name, kBannerMode, &banner.File);
    if (code == kHeldByAnother) return true;
    met_ = code;
    return false;
  }

  int StartBanner(std::int32_t, const AreaRecord&, BannerFile& banner, RunReports& reports) override {
    ReplaceRefusal refusal = ReplaceRefusal::kOther;
    const int met = std::exchange(met_, kNotAsked);
    const int code = met != kNotAsked ? ReplaceResult(met, &refusal)
                                      : ReplaceWhole(banner.Name, kBannerMode, reports, &banner.File, &refusal);
    if (code != kOk) ReportPassedOver(code, refusal, banner.Name, reports);
    return code;
  }

  // The banners that wait for their barrier go in place and on the disk.
  void WalkEnded() override {
    std::string failed;
    const int code = Os().FinishReplacements(&failed);
    if (code != kOk) FailedFileOperation(code, failed);
  }

 private:
  static constexpr int kNotAsked = -1;
  int met_ = kNotAsked;  // HeldNow's code
};

}  // namespace

BannerSink& BoardBanners() {
  static Board board;
  return board;
}

int ProbeBoardBanner(std::string_view name, RunReports& reports, bool* reported, bool* held) {
  ReplaceRefusal refusal = ReplaceRefusal::kOther;
  const int code = ProbeReplaceWhole(name, kBannerMode, &refusal);
  const bool said = code != kOk && ReportPassedOver(code, refusal, name, reports, /*waited=*/false);
  if (reported != nullptr) *reported = said;
  if (held != nullptr) *held = refusal == ReplaceRefusal::kHeld;
  return code;
}

}  // namespace qdl
