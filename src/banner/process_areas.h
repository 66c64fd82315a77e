// The area run: one banner for every defined area of the requested range.
#pragma once

#include <cstdint>

#include "banner/area_events.h"
#include "banner/banner_sink.h"
#include "failure/run_reports.h"

namespace qdl {

// The areas of the run: from First to Last, or to the area list's last
// record where no Last is given.
struct AreaRange {
  std::int64_t First = 1;
  bool HasLast = false;
  std::int64_t Last = 0;
};

// Loads the colour scheme, opens FILES.QDL and FILEPATH.QDL, walks the
// areas of the range and writes each
// defined area's banner into the sink. False when either list file cannot
// be opened (the reports hear of it). The reports hear of every file that
// did not open, the events of each banner.
bool ProcessAreas(const AreaRange& range, BannerSink& sink, RunReports& reports, AreaEvents& events);

}  // namespace qdl
