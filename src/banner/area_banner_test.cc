#include "banner/area_banner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "failure/failure.h"
#include "host/host_state.h"
#include "host/names.h"
#include "log/activity_log.h"
#include "platform/errors.h"
#include "platform/buffered_file.h"
#include "test_env.h"

namespace qdl {
namespace {

// A banner's new file as the platform hands it out: it takes the writes,
// and its Close reports what the test says (a Close is where the new
// banner takes the old one's place).
class BannerStandIn : public BufferedFile {
 public:
  BannerStandIn(int close_code, std::string* written) : close_code_(close_code), written_(written) {}
  int Close() override {
    closed_ = true;
    *written_ = bytes_;
    return close_code_;
  }

 private:
  int close_code_;
  std::string* written_;
};

class AreaBannerTest : public testing::HostTest {
 protected:
  void SetUp() override {
    host_.SystemPath = dir_ + "\\";
    host_.Config.FileBasePath = dir_ + "\\";
    host_.Config.LogPath = dir_ + "/QDL.LOG";
    InstallHost(host_);
    std::filesystem::create_directories(dir_ + "/AREA1");
    testing::FileEntry file;
    file.downloads = 3;
    file.uploader = "Real Name";
    file.alias = "Handle";
    testing::WriteFile(dir_ + "/AREA1/FLH00001.BBS", testing::FileHeaderBytes(file));
    ASSERT_EQ(ExitCodeOf([&] { OpenLog("QHD", "QDLBANR", "WIN32", reports_); }), -1);
    fake_.events.clear();
  }
  void TearDown() override { CloseLog(); }

  // The banner of area 1 as WriteAreaBanner writes it, its Close reporting
  // close_code; the exit code the run ends with (-1: it goes on).
  int Write(int close_code, std::string* written, const AreaPathRecord& path = AreaPathRecord{}) {
    AreaRecord area;
    area.AreaName = "Utilities";
    BannerFile banner{std::make_unique<BannerStandIn>(close_code, written), AreaBannerFileName(1)};
    const int exit_code =
        ExitCodeOf([&] { WriteAreaBanner(banner, 1, area, path, DefaultColourScheme(), reports_, events_); });
    EXPECT_EQ(banner.File, nullptr);
    return exit_code;
  }

  HostSettings host_;
  NoAreaEvents events_;
};

// A banner that could not take the old one's place because another
// program holds the old one (the raw sharing code, which only Windows
// gives here) or may not replace it (5) leaves the old banner; the run
// says so as of a file that does not open, and goes on. Any other failed
// close ends the run with its code.
TEST_F(AreaBannerTest, AFailedCloseOfTheBanner) {
  const std::string name = std::string(AreaBannerFileName(1));
  struct Case {
    int close_code;
    int exit_code;  // -1: the run goes on
    bool reported;
  } cases[] = {
      {kOk, -1, false}, {kSharingViolation, -1, true}, {kAccessDenied, -1, true}, {kDiskFull, kDiskFull, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.close_code);
    fake_.error.clear();
    fake_.events.clear();
    std::string written;
    EXPECT_EQ(Write(c.close_code, &written), c.exit_code);
    EXPECT_GT(written.size(), 500u);
    if (c.reported) {
      EXPECT_EQ(fake_.events, (std::vector<std::string>{"out:\xE2\x96\xA0 Error 5 opening " + name + "\n",
                                                         "log:> 07:08:09  Error 5 opening " + name + "\r\n"}));
    } else {
      EXPECT_TRUE(fake_.events.empty());
    }
    if (c.exit_code < 0) {
      // The run goes on; a report names the banner's file on this machine.
      const std::string local = c.reported ? LocalNameNote(name) : "";
      EXPECT_EQ(fake_.error.empty(), local.empty()) << fake_.error;
      if (!local.empty()) {
        EXPECT_NE(fake_.error.find("Error 5 opening " + name + local + "\n"), std::string::npos) << fake_.error;
      }
    } else {
      EXPECT_NE(fake_.error.find("error " + std::to_string(c.close_code)), std::string::npos) << fake_.error;
      EXPECT_NE(fake_.error.find("FL00001.ASC"), std::string::npos) << fake_.error;
    }
  }
}

// UseAliasNames: 0 names the uploader by the real name, any other value
// (a setup tool may store 1 or 255) by the alias.
// Each box of the marks line is its own setting's: the age check's, and
// the free path's (bit 2 of the path flags, whatever the others).
TEST_F(AreaBannerTest, EachMarkIsItsOwnSettings) {
  struct Case {
    std::uint8_t age_check, path_flags;
    const char* marks;
  };
  const Case cases[] = {
      {1, 0x00, "Age Check [\xFB]       Free Path [ ]"},
      {0, 0x04, "Age Check [ ]       Free Path [\xFB]"},
      {0, 0x0B, "Age Check [ ]       Free Path [ ]"},
      {2, 0xFF, "Age Check [\xFB]       Free Path [\xFB]"},
  };
  for (const Case& c : cases) {
    AreaPathRecord path;
    path.AgeCheck = c.age_check;
    path.PathFlags = c.path_flags;
    std::string written;
    ASSERT_EQ(Write(kOk, &written, path), -1);
    // The text without its colour codes (0x0B and three bytes).
    std::string shown;
    for (std::size_t i = 0; i < written.size(); ++i) {
      if (written[i] == '\x0B') {
        i += 3;
      } else {
        shown += written[i];
      }
    }
    EXPECT_NE(shown.find(c.marks), std::string::npos) << int{c.age_check} << ", " << int{c.path_flags} << ":\n"
                                                      << shown;
  }
}

TEST_F(AreaBannerTest, TheUploaderIsNamedByAliasForAnyNonzeroSetting) {
  for (const int setting : {0, 1, 255}) {
    SCOPED_TRACE(setting);
    host_.Constants.UseAliasNames = static_cast<std::uint8_t>(setting);
    InstallHost(host_);
    std::string written;
    ASSERT_EQ(Write(kOk, &written), -1);
    const std::string shown = setting == 0 ? "Real Name" : "Handle";
    EXPECT_NE(written.find("Thanks to \x0B" "b0c" + shown + "\x0B" "b0f for uploading"), std::string::npos)
        << written;
  }
}

}  // namespace
}  // namespace qdl
