// Filling one area's banner file.
#pragma once

#include <cstdint>
#include <memory>

#include "banner/area_events.h"
#include "banner/colour_scheme.h"
#include "failure/run_reports.h"
#include "host/records.h"
#include "platform/platform.h"
#include "text/short_string.h"

namespace qdl {

// A banner file, created empty and open for writing. It replaces the
// area's old banner when it is closed; dropped unclosed (the run ended on
// the way) it leaves the old banner as it was.
struct BannerFile {
  std::unique_ptr<OsFile> File;
  Text Name;
};

// Reads the area's message, walks its file header file and writes the
// banner; the banner file is done with on every path. A file header file
// that is not found leaves the banner empty; one that fails to open for
// another reason leaves yesterday's banner as it was (an empty one where
// there was none). A new banner kept from the old one's place by another
// program is reported as a file that does not open. Nothing reaches the
// banner before the walk is over, and the banner is written in one piece.
// The reports hear of a file that did not open, the events of the banner's
// figures and of what became of it.
void WriteAreaBanner(BannerFile& banner, std::int32_t area, const AreaRecord& area_record,
                     const AreaPathRecord& path_record, const ColourScheme& colours, RunReports& reports,
                     AreaEvents& events);

// The first line of the area's message file: up to the first LF or 0x1A,
// at most 76 bytes examined, CRs dropped; empty when the file cannot be
// opened.
ShortString<76> ReadAreaMessage(std::int32_t area);

}  // namespace qdl
