// The area run's events: what became of each area's banner, told as the
// run goes to whoever keeps the run's figures (qdlbanr --stats), handed to
// the area run and WriteAreaBanner, which tell it; neither waits for it or
// asks it anything.
#pragma once

#include <cstdint>
#include <string_view>

#include "banner/statistics.h"
#include "host/records.h"

namespace qdl {

enum class BannerOutcome {
  kWritten,     // the new banner took the old one's place
  kEmpty,       // the area has no file list (or had no banner and its list did not open): the empty banner
  kKept,        // yesterday's banner stays as it is
  kPassedOver,  // no banner could be made, and there is none
};

class AreaEvents {
 public:
  virtual ~AreaEvents() = default;
  // The walk starts the banner of a defined area, named banner_name.
  virtual void AreaBegins(std::int32_t area, const AreaRecord& record, std::string_view banner_name) = 0;
  // The area's file list was walked: the banner's figures (sizes in K,
  // and in bytes).
  virtual void AreaFigures(const BannerStatistics& stats) = 0;
  // What became of the banner, and the code of the failure behind an
  // outcome other than kWritten (for kEmpty the file list's: 2 or 3 where
  // the area has none).
  virtual void AreaEnds(BannerOutcome outcome, int code) = 0;
};

// Nobody hears of the area run's events.
class NoAreaEvents final : public AreaEvents {
 public:
  void AreaBegins(std::int32_t, const AreaRecord&, std::string_view) override {}
  void AreaFigures(const BannerStatistics&) override {}
  void AreaEnds(BannerOutcome, int) override {}
};

}  // namespace qdl
