// Filling one area's banner file.
#pragma once

#include <cstdint>
#include <memory>

#include "banner/colour_scheme.h"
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
// banner; the banner is closed on every path, left empty when the file
// header file cannot be opened. Nothing reaches the banner before the walk
// is over, and the banner is written in one piece.
void WriteAreaBanner(BannerFile& banner, std::int32_t area, const AreaRecord& area_record,
                     const AreaPathRecord& path_record, const ColourScheme& colours);

// The first line of the area's message file: up to the first LF or 0x1A,
// at most 76 bytes examined, CRs dropped; empty when the file cannot be
// opened.
ShortString<76> ReadAreaMessage(std::int32_t area);

}  // namespace qdl
