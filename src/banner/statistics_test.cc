#include "banner/statistics.h"

#include <gtest/gtest.h>

#include "board_builder.h"

namespace qdl {
namespace {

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
  for (int i = 0; i < 3; ++i) CountFile(s, File(2000000000, 65535, false), false);
  EXPECT_EQ(s.OnlineSize, 6000000000);
  EXPECT_EQ(s.TotalDownloads, 3 * 65535);
}

}  // namespace
}  // namespace qdl
