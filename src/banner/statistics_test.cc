/*
 * Checks WalkFileHeaders against file header files built in memory: counts, byte sums, sizes in K,
 * and the choice of the most popular file. Most tests describe their records with File and pass
 * them to Walked, which encodes them, opens the result as a record file and returns the
 * statistics. The last test sets up its own platform, because it also limits how much one read
 * delivers.
 */
#include "banner/statistics.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "board_builder.h"
#include "fake_platform.h"
#include "memory_platform.h"
#include "platform/errors.h"

namespace qdl {
namespace {

testing::FileEntry File(std::int32_t size, std::uint16_t downloads, bool offline, const char* name = "F.ZIP",
                        const char* uploader = "Name", const char* alias = "Alias") {
  testing::FileEntry f;
  f.size = size;
  f.downloads = downloads;
  f.offline = offline;
  f.name = name;
  f.uploader = uploader;
  f.alias = alias;
  return f;
}

// The walk over a file header file of these records (raw: the file's
// bytes, each record's flags byte as given where set).
BannerStatistics Walked(const std::vector<testing::FileEntry>& files, bool use_alias_names,
                        const std::vector<int>& raw_flags = {}) {
  testing::MemoryPlatform os;
  // Declared after os, so it is destroyed first and never outlives the platform it points to.
  ScopedPlatform scoped(&os);
  std::string bytes;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string record = testing::FileHeaderBytes(files[i]);
    // Byte 6 of a record holds its flags; overwriting it replaces whatever the entry's offline
    // field produced. Records beyond the end of raw_flags keep theirs.
    if (i < raw_flags.size()) record[6] = static_cast<char>(raw_flags[i]);
    bytes += record;
  }
  os.AddFile("C:\\FILES\\AREA1\\FLH00001.BBS", bytes);
  RecordFile headers;
  // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function with a
  // result cannot do.
  EXPECT_EQ(headers.Open("C:\\FILES\\AREA1\\FLH00001.BBS", kFileHeaderRecordSize, kReadShared), kOk);
  const BannerStatistics stats = WalkFileHeaders(headers, use_alias_names);
  headers.Close();
  return stats;
}

TEST(StatisticsTest, CountsSumsAndTheMostPopularFile) {
  // Two files tie at 5 downloads before one with 65535, the most a 16-bit count can hold, takes
  // the lead.
  const BannerStatistics s = Walked({File(600, 0, false, "ZERO.ZIP"), File(600, 5, false, "FIRST.ZIP", "Ann", "Nan"),
                                     File(5000, 5, true, "TIE.ZIP", "Bob", "Bo"),
                                     File(100, 65535, true, "MOST.ZIP", "Cy", "Sy")},
                                    true);
  EXPECT_EQ(s.OnlineCount, 2);
  EXPECT_EQ(s.OnlineBytes, 1200);
  // The sum is divided, not each file: 1200 / 1024 gives 1, while 600 / 1024 twice would give 0.
  EXPECT_EQ(s.OnlineSize, 1);
  EXPECT_EQ(s.OfflineCount, 2);
  EXPECT_EQ(s.OfflineBytes, 5100);
  EXPECT_EQ(s.OfflineSize, 4);
  EXPECT_EQ(s.TotalDownloads, 65545);
  EXPECT_EQ(s.TopDownloads, 65535);
  EXPECT_EQ(s.TopFileName, "MOST.ZIP");
  EXPECT_EQ(s.TopUploader, "Sy");

  // A tie keeps the earlier file, with its uploader.
  const BannerStatistics t =
      Walked({File(1, 5, false, "FIRST.ZIP", "Ann", "Nan"), File(1, 5, false, "TIE.ZIP", "Bob", "Bo")}, false);
  EXPECT_EQ(t.TopFileName, "FIRST.ZIP");
  EXPECT_EQ(t.TopUploader, "Ann");

  // No download: no most popular file.
  const BannerStatistics u = Walked({File(1, 0, false)}, false);
  EXPECT_EQ(u.TopDownloads, 0);
  EXPECT_TRUE(u.TopFileName.empty());
}

// Bit 2 of the flags byte alone says a file is offline.
TEST(StatisticsTest, TheOfflineBitAloneCounts) {
  // 0x04 is bit 2 alone and 0xFF includes it, so both are offline; 0x00 and 0xFB, every bit but
  // that one, are online.
  const BannerStatistics s = Walked({File(1, 0, false), File(1, 0, false), File(1, 0, false), File(1, 0, false)},
                                    false, {0x04, 0xFF, 0x00, 0xFB});
  EXPECT_EQ(s.OfflineCount, 2);
  EXPECT_EQ(s.OnlineCount, 2);
}

TEST(StatisticsTest, SumsPastTwoGibibytesStayTrue) {
  // Each size fits in 32 signed bits, but their sum of 6000000000 exceeds even the unsigned range;
  // 6000000000 / 1024 is exactly 5859375.
  const BannerStatistics s =
      Walked({File(2000000000, 65535, false), File(2000000000, 65535, false), File(2000000000, 65535, false)}, false);
  EXPECT_EQ(s.OnlineBytes, 6000000000);
  EXPECT_EQ(s.OnlineSize, 5859375);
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
  // 1023 + 1025 bytes; dividing file by file would give 0 + 1.
  EXPECT_EQ(s.OnlineSize, 2);  // 2048 bytes
  EXPECT_EQ(s.OfflineCount, 1);
  // Rounding down instead of toward zero would give -2.
  EXPECT_EQ(s.OfflineSize, -1);  // -1500 bytes
  EXPECT_EQ(s.TotalDownloads, 10);
  EXPECT_EQ(s.TopFileName, "B.ZIP");
}

}  // namespace
}  // namespace qdl
