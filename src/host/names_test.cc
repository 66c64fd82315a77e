/*
 * Checks the names formed for an area's files, and the test of whether a banner's name fits,
 * against settings that each test installs. InstallHost copies them, so a change to the local host
 * counts only after the next InstallHost.
 */
#include "host/names.h"

#include <gtest/gtest.h>

#include "host/host_state.h"

namespace qdl {
namespace {

TEST(NamesTest, AreaFilesLieInTheirGroupsDirectory) {
  HostSettings host;
  host.SystemPath = "C:\\QDL\\";
  host.Config.FileBasePath = "D:\\FILES\\";
  InstallHost(host);
  struct Case {
    std::int32_t area;
    const char* header;
    const char* banner;
  };
  // 100 and 101 lie on either side of a group's border; 65535 is the largest 16-bit area.
  const Case cases[] = {
      {1, "D:\\FILES\\AREA1\\FLH00001.BBS", "D:\\FILES\\AREA1\\FL00001.ASC"},
      {100, "D:\\FILES\\AREA1\\FLH00100.BBS", "D:\\FILES\\AREA1\\FL00100.ASC"},
      {101, "D:\\FILES\\AREA2\\FLH00101.BBS", "D:\\FILES\\AREA2\\FL00101.ASC"},
      {250, "D:\\FILES\\AREA3\\FLH00250.BBS", "D:\\FILES\\AREA3\\FL00250.ASC"},
      {65535, "D:\\FILES\\AREA656\\FLH65535.BBS", "D:\\FILES\\AREA656\\FL65535.ASC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AreaHeaderFileName(static_cast<std::uint16_t>(c.area), 1), c.header);
    EXPECT_EQ(AreaBannerFileName(c.area), c.banner);
  }
  // Kinds other than 1 share the T name, so 0 and 2 agree.
  EXPECT_EQ(AreaHeaderFileName(7, 0), "D:\\FILES\\AREA1\\FLT00007.BBS");
  EXPECT_EQ(AreaHeaderFileName(7, 2), "D:\\FILES\\AREA1\\FLT00007.BBS");
  EXPECT_EQ(AreaMessageFileName(7), "C:\\QDL\\MSG00007.FAM");
  // Padding only widens: six digits stay six.
  EXPECT_EQ(AreaMessageFileName(123456), "C:\\QDL\\MSG123456.FAM");
  EXPECT_EQ(AreaGroup(65535), 656);

  // Every name is cut to 255 bytes.
  host.Config.FileBasePath = std::string(250, 'p');
  InstallHost(host);
  EXPECT_EQ(AreaHeaderFileName(1, 1).Length(), 255);
  // 250 + 5 bytes fill the text, so the backslash and the whole file part are lost.
  EXPECT_EQ(AreaHeaderFileName(1, 1), std::string(250, 'p') + "AREA1");
}

// A banner's name that had to be cut would name another file.
TEST(NamesTest, ABannerNameFitsOnlyWhole) {
  HostSettings host;
  struct Case {
    std::size_t base;  // FileBasePath's length
    std::int32_t area;
    bool fits;
  };
  // "AREA1\FL00001.ASC" is 17 bytes, "AREA656\FL65535.ASC" 19.
  const Case cases[] = {{238, 1, true}, {239, 1, false}, {236, 65535, true}, {237, 65535, false},
                        {255, 1, false}};
  // 238 + 17 and 236 + 19 both make 255, the longest that fits; one more byte of base fails.
  for (const Case& c : cases) {
    host.Config.FileBasePath = std::string(c.base, 'p');
    InstallHost(host);
    EXPECT_EQ(AreaBannerNameFits(c.area), c.fits) << c.base << " " << c.area;
    if (c.fits) {
      EXPECT_EQ(AreaBannerFileName(c.area).Length(), static_cast<int>(c.base) + (c.area == 1 ? 17 : 19));
    }
  }
}

}  // namespace
}  // namespace qdl
