// The area run: one banner for every defined area of the requested range.
#pragma once

#include "banner/banner_sink.h"

namespace qdl {

// Loads the colour scheme, opens FILES.QDL and FILEPATH.QDL, walks the
// areas from -FROM (else 1) to -TO (else the last record) and writes each
// defined area's banner into the sink. False when either list file cannot
// be opened.
bool ProcessAreas(BannerSink& sink);

}  // namespace qdl
