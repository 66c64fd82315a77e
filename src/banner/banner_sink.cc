#include "banner/banner_sink.h"

#include "host/board_files.h"
#include "platform/errors.h"

namespace qdl {

namespace {

// Banners are written while every other program may go on reading and
// writing them.
constexpr OpenMode kBannerMode = kWriteShared;

// No directory for the area, or the banner is held by another program so
// that it cannot be replaced: passed over. The old banner stays as it is
// until the new one is whole (BannerFile).
class Board final : public BannerSink {
 public:
  bool StartBanner(std::int32_t, const AreaRecord&, BannerFile& banner) override {
    return ReplaceWhole(banner.Name, kBannerMode, &banner.File) == kOk;
  }
};

}  // namespace

BannerSink& BoardBanners() {
  static Board board;
  return board;
}

int ProbeBoardBanner(std::string_view name) { return ProbeReplaceWhole(name, kBannerMode); }

}  // namespace qdl
