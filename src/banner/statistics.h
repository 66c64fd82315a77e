// The statistics of one area's banner, gathered in one walk over its file
// header records.
#pragma once

#include <cstdint>

#include "host/record_file.h"
#include "host/records.h"
#include "text/short_string.h"

namespace qdl {

struct BannerStatistics {
  std::int32_t OnlineCount = 0;
  // The sizes in K (the bytes' integer division, truncating toward zero).
  std::int64_t OnlineSize = 0;
  std::int32_t OfflineCount = 0;
  std::int64_t OfflineSize = 0;
  std::int64_t TotalDownloads = 0;
  std::int32_t TopDownloads = 0;  // 0: no file has a download
  ShortString<12> TopFileName;
  ShortString<35> TopUploader;
  // The sizes in bytes, as summed: 64-bit, so that an area of 2 GiB or
  // more shows its true size.
  std::int64_t OnlineBytes = 0;
  std::int64_t OfflineBytes = 0;
};

// Walks an open file header file from its first record to its end,
// counting every file; a later file with the same number of downloads does
// not replace the earlier one as the most popular.
BannerStatistics WalkFileHeaders(RecordFile& headers, bool use_alias_names);

}  // namespace qdl
