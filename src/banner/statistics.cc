#include "banner/statistics.h"

#include "text/text.h"

namespace qdl {

namespace {

// What every file adds to the counts, the most popular one aside.
void AddFigures(BannerStatistics& stats, std::uint8_t file_flags, std::int32_t file_size,
                std::uint16_t downloads) {
  stats.TotalDownloads += downloads;
  if (BitSet(kOfflineBit, file_flags)) {
    ++stats.OfflineCount;
    stats.OfflineBytes += file_size;
  } else {
    ++stats.OnlineCount;
    stats.OnlineBytes += file_size;
  }
}

void TakeMostPopular(BannerStatistics& stats, const FileHeaderRecord& file, bool use_alias_names) {
  stats.TopDownloads = file.Downloads;
  stats.TopFileName = file.FileName;
  stats.TopUploader = use_alias_names ? file.UploaderAlias : file.UploaderName;
}

}  // namespace

// The names are decoded only for a record that becomes the most popular: a
// million records cost their figures alone.
BannerStatistics WalkFileHeaders(RecordFile& headers, bool use_alias_names) {
  BannerStatistics stats;
  while (!headers.AtEnd()) {
    const std::uint8_t* raw = headers.NextRecord();
    const FileHeaderFigures figures = DecodeFileHeaderFigures(raw);
    if (figures.Downloads > stats.TopDownloads) {
      TakeMostPopular(stats, DecodeFileHeaderRecord(raw), use_alias_names);
    }
    AddFigures(stats, figures.FileFlags, figures.FileSize, figures.Downloads);
  }
  stats.OnlineSize = stats.OnlineBytes / 1024;
  stats.OfflineSize = stats.OfflineBytes / 1024;
  return stats;
}

}  // namespace qdl
