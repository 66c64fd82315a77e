#include "banner/banner_sink.h"

#include "host/board_files.h"
#include "log/open_data_file.h"
#include "platform/errors.h"

namespace qdl {

namespace {

// No directory for the area, or a banner that another program's share
// mode keeps from being opened to be replaced: passed over without a
// word. A banner that another program still holds open after the wait
// (on Windows, where an open file cannot be replaced), or one on a
// network share that went away for a moment, is reported as a file that
// does not open, and passed over. The old banner stays as it is until the
// new one is whole (BannerFile).
class Board final : public BannerSink {
 public:
  bool StartBanner(std::int32_t, const AreaRecord&, BannerFile& banner) override {
    bool held = false;
    const int code = ReplaceWhole(banner.Name, kWriteShared, &banner.File, &held);
    if (code == kOk) return true;
    if (held || NetworkShareLost(code)) ReportFailedOpen(code, banner.Name);
    return false;
  }
};

}  // namespace

BannerSink& BoardBanners() {
  static Board board;
  return board;
}

}  // namespace qdl
