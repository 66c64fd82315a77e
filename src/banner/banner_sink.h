// Where the area run puts the banners it makes. A run replaces each
// area's banner file in the board (BoardBanners); a preview shows them on
// a page and changes nothing on the board. Either way the banner's bytes
// are the same: the area run and WriteAreaBanner do not know which.
#pragma once

#include <cstdint>
#include <string_view>

#include "banner/area_banner.h"
#include "failure/run_reports.h"
#include "host/records.h"

namespace qdl {

class BannerSink {
 public:
  virtual ~BannerSink() = default;
  // The banner of a defined area, named banner.Name, is about to be
  // made: banner.File becomes an empty file open for writing, which
  // WriteAreaBanner fills and closes (Close() puts the banner in its
  // place): 0. Otherwise the code of what stood in the way: there is none
  // to be had, and the area is passed over (with the report of a file
  // that does not open where the reason is one the operator should hear
  // of, to the reports).
  virtual int StartBanner(std::int32_t area, const AreaRecord& record, BannerFile& banner,
                          RunReports& reports) = 0;

  // The walk is over: every banner started is in its place (and on the
  // disk) when this returns, or the run ends with the failure's report.
  virtual void WalkEnded() {}

  // A sink that shows the areas before their banners (a preview's index)
  // says so; it then hears of every area the walk will start a banner
  // for, in order, before the first banner, and of the list's end.
  virtual bool ListsAreasFirst() const { return false; }
  virtual void AreaListed(std::int32_t /*area*/, const AreaRecord& /*record*/) {}
  virtual void ListEnded() {}
};

// The board's banner files, each replaced whole while every other program
// may go on reading and writing it.
BannerSink& BoardBanners();

// What the board's StartBanner would meet at the banner named name, asked
// without making or writing anything (a holder waited on as the run waits
// on it): 0 when it would start the banner, else the code that has it pass
// the area over, reported to the reports as the run reports it (*reported
// then set) or without a word.
int ProbeBoardBanner(std::string_view name, RunReports& reports, bool* reported = nullptr);

}  // namespace qdl
