// A preview of the banners: the area run of a run, its banners put on one
// self-contained HTML page instead of into the board.
//
// The page is titled by the board's name and says the date and time of
// the run. Every defined area of the range has a section, in area order,
// headed "Area n: name" with an anchor (#area-n): the banner as the board
// shows it, its bytes as the run writes them (a data: URL to download),
// and the reports the run gives for the area; an index of the areas
// stands at the top. Each banner's place is opened and checked as the
// run opens it (nothing made): where the run would keep yesterday's
// banner, or make none, the section says so. A report names the file a
// board path stands for on this machine where the two differ.
#pragma once

#include <string>
#include <string_view>

#include "banner/area_events.h"
#include "banner/process_areas.h"

namespace qdl {

// The area run of ProcessAreas, the banners going to the page at path (a
// file of this system), which takes path's place whole once the run is
// over (or which, a device or a FIFO, it is written into: Platform::StartNamedFile);
// the result is ProcessAreas'. The page names the run's log path
// (RunLogPath), which the preview leaves alone. Nothing of the board is
// written or created. The page is written as the run goes, the index
// first, so that its size is no memory's; one that cannot be written ends
// the run with the failed operation's code, and a run that ends on the
// way leaves path as it was. The run's reports go to the page as well.
struct RunNews;
bool PreviewAreas(const AreaRange& range, const std::string& path, std::string_view log_path, RunNews& news,
                  AreaEvents& events);

}  // namespace qdl
