// The record decoders and the walk over a file header file, on any bytes.
//
// Every kind of record is decoded from the input's first bytes, held in a
// buffer of exactly the record's size so that a read past it is caught.
// Then the input is an area's file header file: the walk through a
// RecordFile must count every whole record as the records decode one by
// one, whatever sizes the reads come back in, and a record cut short at
// the end must end the run with code 100.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "banner/statistics.h"
#include "check.h"
#include "failure/failure.h"
#include "host/record_file.h"
#include "host/records.h"
#include "installed_platform.h"
#include "platform/errors.h"

namespace qdl::fuzz {
namespace {

constexpr const char* kHeaderFile = "C:\\FILES\\AREA1\\FLH00001.BBS";

// The input's first size bytes, zeros after its end.
std::vector<std::uint8_t> Exactly(const std::uint8_t* data, std::size_t size, int record_size) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(record_size), 0);
  std::memcpy(bytes.data(), data, std::min(size, bytes.size()));
  return bytes;
}

// A text field holds what its length byte says, cut at the field's size.
template <int N>
bool Stored(const ShortString<N>& text, const std::uint8_t* field) {
  const int length = std::min<int>(field[0], N);
  return text.Length() == length &&
         std::memcmp(text.data(), field + 1, static_cast<std::size_t>(length)) == 0;
}

void DecodeEveryKind(const std::uint8_t* data, std::size_t size) {
  const auto area = Exactly(data, size, kAreaRecordSize);
  const AreaRecord a = DecodeAreaRecord(area.data());
  QDL_FUZZ_CHECK(Stored(a.AreaName, area.data()));

  const auto path = Exactly(data, size, kAreaPathRecordSize);
  const AreaPathRecord p = DecodeAreaPathRecord(path.data());
  QDL_FUZZ_CHECK(p.AgeCheck == path[144] && p.PathFlags == path[145]);
  (void)FreePath(p);

  const auto header = Exactly(data, size, kFileHeaderRecordSize);
  const FileHeaderRecord f = DecodeFileHeaderRecord(header.data());
  QDL_FUZZ_CHECK(Stored(f.FileName, header.data() + 7));
  QDL_FUZZ_CHECK(Stored(f.UploaderName, header.data() + 35));
  QDL_FUZZ_CHECK(Stored(f.UploaderAlias, header.data() + 71));

  const auto config = Exactly(data, size, kSystemConfigSize);
  const SystemConfig c = DecodeSystemConfig(config.data());
  QDL_FUZZ_CHECK(Stored(c.FileBasePath, config.data() + 513));
  QDL_FUZZ_CHECK(Stored(c.LogPath, config.data() + 1001));

  const auto constants = Exactly(data, size, kSystemConstantsSize);
  const SystemConstants k = DecodeSystemConstants(constants.data());
  QDL_FUZZ_CHECK(Stored(k.SystemName, constants.data() + 9));
  QDL_FUZZ_CHECK(k.UseAliasNames == constants.back());
}

struct Walked {
  int code = -1;  // the code the run ended with, -1 when the walk returned
  BannerStatistics stats;
};

Walked Walk(std::size_t read_limit, bool alias) {
  MemoryPlatform& os = InstalledMemoryPlatform();
  os.read_limit = read_limit;
  Walked walked;
  RecordFile headers;
  QDL_FUZZ_CHECK(headers.Open(kHeaderFile, kFileHeaderRecordSize, kReadShared) == kOk);
  try {
    walked.stats = WalkFileHeaders(headers, alias);
    headers.Close();
  } catch (const RunEnd& end) {
    walked.code = end.Code;
  } catch (const FileOperationFailure& failure) {
    walked.code = failure.Code;
  }
  return walked;
}

bool Same(const BannerStatistics& a, const BannerStatistics& b) {
  return a.OnlineCount == b.OnlineCount && a.OnlineSize == b.OnlineSize && a.OnlineBytes == b.OnlineBytes &&
         a.OfflineBytes == b.OfflineBytes &&
         a.OfflineCount == b.OfflineCount && a.OfflineSize == b.OfflineSize &&
         a.TotalDownloads == b.TotalDownloads && a.TopDownloads == b.TopDownloads &&
         a.TopFileName == b.TopFileName && a.TopUploader == b.TopUploader;
}

}  // namespace
}  // namespace qdl::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qdl;
  using namespace qdl::fuzz;
  DecodeEveryKind(data, size);

  MemoryPlatform& os = InstalledMemoryPlatform();
  os.Clear();
  os.AddFile(kHeaderFile, std::string_view(reinterpret_cast<const char*>(data), size));
  const bool alias = size > 0 && (data[0] & 1) != 0;

  // The same statistics counted straight from the input's records.
  const std::size_t records = size / kFileHeaderRecordSize;
  BannerStatistics expected;
  for (std::size_t k = 0; k < records; ++k) {
    const FileHeaderRecord file = DecodeFileHeaderRecord(data + k * kFileHeaderRecordSize);
    expected.TotalDownloads += file.Downloads;
    if ((file.FileFlags & 0x04) != 0) {
      ++expected.OfflineCount;
      expected.OfflineBytes += file.FileSize;
    } else {
      ++expected.OnlineCount;
      expected.OnlineBytes += file.FileSize;
    }
    if (file.Downloads > expected.TopDownloads) {
      expected.TopDownloads = file.Downloads;
      expected.TopFileName = file.FileName;
      expected.TopUploader = alias ? file.UploaderAlias : file.UploaderName;
    }
  }
  expected.OnlineSize = expected.OnlineBytes / 1024;
  expected.OfflineSize = expected.OfflineBytes / 1024;
  const bool whole = size % kFileHeaderRecordSize == 0;

  // Reads of the whole file at once, and reads cut short across records.
  for (const std::size_t limit : {std::size_t{0}, std::size_t{37}}) {
    const Walked walked = Walk(limit, alias);
    if (!whole) {
      QDL_FUZZ_CHECK(walked.code == kRecordNotWhole);
      continue;
    }
    QDL_FUZZ_CHECK(walked.code == -1);
    const BannerStatistics& s = walked.stats;
    QDL_FUZZ_CHECK(Same(s, expected));
    QDL_FUZZ_CHECK(static_cast<std::size_t>(s.OnlineCount) + s.OfflineCount == records);
    QDL_FUZZ_CHECK(s.TopDownloads >= 0 && s.TopDownloads <= 0xFFFF);
    QDL_FUZZ_CHECK(s.TotalDownloads >= s.TopDownloads);
    QDL_FUZZ_CHECK(s.TopDownloads != 0 || (s.TopFileName.empty() && s.TopUploader.empty()));
  }
  return 0;
}
