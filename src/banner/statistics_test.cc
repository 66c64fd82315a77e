/*
 * Checks the tally of an area's files on two levels: CountFile fed single records, and
 * WalkFileHeaders run over a file held in memory. Records are laid out as raw header bytes first.
 * The direct tests decode those bytes before counting, while the walk test leaves reading and
 * decoding to the walk itself.
 */
#include "banner/statistics.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "board_builder.h"
#include "fake_platform.h"
#include "memory_platform.h"
#include "platform/errors.h"

namespace qdl {
namespace {

// Goes through the raw bytes and the real decoder, so a test sees a record as a walk would. The
// defaults leave a call to name just the fields it checks.
FileHeaderRecord File(std::int32_t size, std::uint16_t downloads, bool offline,
                      const char* name = "F.ZIP", const char* uploader = "Name",
                      const char* alias = "Alias") {
  testing::FileEntry f;
  f.size = size;
  f.downloads = downloads;
  f.offline = offline;
  f.name = name;
  f.uploader = uploader;
  f.alias = alias;
  const std::string raw = testing::FileHeaderBytes(f);
  return DecodeFileHeaderRecord(reinterpret_cast<const std::uint8_t*>(raw.data()));
}

TEST(StatisticsTest, CountsSumsAndTheMostPopularFile) {
  BannerStatistics s;
  CountFile(s, File(600, 0, false, "ZERO.ZIP"), false);
  CountFile(s, File(600, 5, false, "FIRST.ZIP", "Ann", "Nan"), false);
  CountFile(s, File(5000, 5, true, "TIE.ZIP", "Bob", "Bo"), false);
  // The one call that asks for alias names, so the uploader expected below is "Sy" and not "Cy".
  // Its 65535 downloads are the most a 16-bit field holds and must not turn negative when widened.
  CountFile(s, File(100, 65535, true, "MOST.ZIP", "Cy", "Sy"), true);
  EXPECT_EQ(s.OnlineCount, 2);
  EXPECT_EQ(s.OnlineSize, 1200);
  EXPECT_EQ(s.OfflineCount, 2);
  EXPECT_EQ(s.OfflineSize, 5100);
  EXPECT_EQ(s.TotalDownloads, 65545);
  EXPECT_EQ(s.TopDownloads, 65535);
  EXPECT_EQ(s.TopFileName, "MOST.ZIP");
  EXPECT_EQ(s.TopUploader, "Sy");

  // A tie keeps the earlier file, with its uploader.
  BannerStatistics t;
  CountFile(t, File(1, 5, false, "FIRST.ZIP", "Ann", "Nan"), false);
  CountFile(t, File(1, 5, false, "TIE.ZIP", "Bob", "Bo"), false);
  EXPECT_EQ(t.TopFileName, "FIRST.ZIP");
  EXPECT_EQ(t.TopUploader, "Ann");

  // No download: no most popular file.
  BannerStatistics u;
  CountFile(u, File(1, 0, false), false);
  EXPECT_EQ(u.TopDownloads, 0);
  EXPECT_TRUE(u.TopFileName.empty());
}

TEST(StatisticsTest, SumsPastTwoGibibytesStayTrue) {
  BannerStatistics s;
  // Three times 2000000000 is 6000000000, past what 32 bits hold even unsigned, so a 32-bit sum
  // would wrap.
  for (int i = 0; i < 3; ++i) CountFile(s, File(2000000000, 65535, false), false);
  EXPECT_EQ(s.OnlineSize, 6000000000);
  EXPECT_EQ(s.TotalDownloads, 3 * 65535);
}

// The walk over a file header file served in reads of 37 bytes: records
// split across reads arrive whole, and the sums end in K, truncated toward
// zero.
TEST(StatisticsTest, TheWalkCountsEveryRecordAndEndsInK) {
  testing::MemoryPlatform os;
  os.read_limit = 37;
  ScopedPlatform scoped(&os);
  std::string bytes;
  for (const auto& [size, downloads, offline, name] :
       {std::tuple{1023, 2, false, "A.ZIP"}, std::tuple{1025, 7, false, "B.ZIP"},
        std::tuple{-1500, 1, true, "C.ZIP"}}) {
    testing::FileEntry f;
    f.size = size;
    f.downloads = static_cast<std::uint16_t>(downloads);
    f.offline = offline;
    f.name = name;
    bytes += testing::FileHeaderBytes(f);
  }
  os.AddFile("C:\\FILES\\AREA1\\FLH00001.BBS", bytes);
  RecordFile headers;
  ASSERT_EQ(headers.Open("C:\\FILES\\AREA1\\FLH00001.BBS", kFileHeaderRecordSize, kReadShared), kOk);
  const BannerStatistics s = WalkFileHeaders(headers, false);
  headers.Close();
  EXPECT_EQ(s.OnlineCount, 2);
  // The sum is divided, not each file: 1023 + 1025 = 2048 gives 2, where file by file it would be
  // 0 + 1.
  EXPECT_EQ(s.OnlineSize, 2);  // 2048 bytes
  EXPECT_EQ(s.OfflineCount, 1);
  // -1500 / 1024 truncates to -1; a shift or a floor would give -2.
  EXPECT_EQ(s.OfflineSize, -1);  // -1500 bytes
  EXPECT_EQ(s.TotalDownloads, 10);
  EXPECT_EQ(s.TopFileName, "B.ZIP");
}

}  // namespace
}  // namespace qdl
