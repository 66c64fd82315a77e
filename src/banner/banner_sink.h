// Where the area run puts the banners it makes. A run replaces each
// area's banner file in the board (BoardBanners); a preview shows them on
// a page and changes nothing on the board. Either way the banner's bytes
// are the same: the area run and WriteAreaBanner do not know which.
#pragma once

#include <cstdint>

#include "banner/area_banner.h"
#include "host/records.h"

namespace qdl {

class BannerSink {
 public:
  virtual ~BannerSink() = default;
  // The banner of a defined area, named banner.Name, is about to be
  // made: banner.File becomes an empty file open for writing, which
  // WriteAreaBanner fills and closes (Close() puts the banner in its
  // place). False: there is none to be had, and the area is passed over
  // (with the report of a file that does not open where the reason is
  // one the operator should hear of).
  virtual bool StartBanner(std::int32_t area, const AreaRecord& record, BannerFile& banner) = 0;
};

// The board's banner files, each replaced whole while every other program
// may go on reading and writing it.
BannerSink& BoardBanners();

}  // namespace qdl
