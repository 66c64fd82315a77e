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
    stats.OfflineSize += file_size;
  } else {
    ++stats.OnlineCount;
    stats.OnlineSize += file_size;
  }
}

void TakeMostPopular(BannerStatistics& stats, const FileHeaderRecord& file, bool use_alias_names) {
  stats.TopDownloads = file.Downloads;
  stats.TopFileName = file.FileName;
  stats.TopUploader = use_alias_names ? file.UploaderAlias : file.UploaderName;
}

}  // namespace

void CountFile(BannerStatistics& stats, const FileHeaderRecord& file, bool use_alias_names) {
  if (file.Downloads > stats.TopDownloads) TakeMostPopular(stats, file, use_alias_names);
  AddFigures(stats, file.FileFlags, file.FileSize, file.Downloads);
}

// As CountFile for each record, the names decoded only for a record that
// becomes the most popular: a million records cost their figures alone.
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
  stats.OnlineBytes = stats.OnlineSize;
  stats.OfflineBytes = stats.OfflineSize;
  stats.OnlineSize /= 1024;
  stats.OfflineSize /= 1024;
  return stats;
}

}  // namespace qdl
