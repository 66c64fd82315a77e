// The area run: one banner for every defined area of the requested range.
#pragma once

#include "banner/area_events.h"
#include "banner/banner_sink.h"
#include "failure/run_reports.h"

namespace qdl {

// Loads the colour scheme, opens FILES.QDL and FILEPATH.QDL, walks the
// areas from -FROM (else 1) to -TO (else the last record) and writes each
// defined area's banner into the sink. False when either list file cannot
// be opened (the reports hear of it). The reports hear of every file that
// did not open, the events of each banner.
bool ProcessAreas(BannerSink& sink, RunReports& reports, AreaEvents& events);

}  // namespace qdl
