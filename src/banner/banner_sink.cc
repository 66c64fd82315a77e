#include "banner/banner_sink.h"

#include "host/board_files.h"
#include "platform/errors.h"

namespace qdl {

namespace {

// No directory for the area, or the banner is held by another program so
// that it cannot be replaced: passed over. The old banner stays as it is
// until the new one is whole (BannerFile).
class Board final : public BannerSink {
 public:
  bool StartBanner(std::int32_t, const AreaRecord&, BannerFile& banner) override {
    return ReplaceWhole(banner.Name, kWriteShared, &banner.File) == kOk;
  }
};

}  // namespace

BannerSink& BoardBanners() {
  static Board board;
  return board;
}

}  // namespace qdl
