#include "banner/statistics.h"

namespace qdl {

void CountFile(BannerStatistics& stats, const FileHeaderRecord& file, bool use_alias_names) {
  if (file.Downloads > stats.TopDownloads) {
    stats.TopDownloads = file.Downloads;
    stats.TopFileName = file.FileName;
    stats.TopUploader = use_alias_names ? file.UploaderAlias : file.UploaderName;
  }
  stats.TotalDownloads += file.Downloads;
  if (Offline(file)) {
    ++stats.OfflineCount;
    stats.OfflineSize += file.FileSize;
  } else {
    ++stats.OnlineCount;
    stats.OnlineSize += file.FileSize;
  }
}

BannerStatistics WalkFileHeaders(RecordFile& headers, bool use_alias_names) {
  BannerStatistics stats;
  while (!headers.AtEnd()) {
    CountFile(stats, DecodeFileHeaderRecord(headers.NextRecord()), use_alias_names);
  }
  stats.OnlineSize /= 1024;
  stats.OfflineSize /= 1024;
  return stats;
}

}  // namespace qdl
