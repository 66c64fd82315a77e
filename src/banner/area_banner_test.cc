#include "banner/area_banner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/host_state.h"
#include "host/names.h"
#include "platform/errors.h"
#include "test_env.h"

namespace qdl {
namespace {

// A banner's new file as the platform hands it out: it takes the writes,
// and its Close reports what the test says (a Close is where the new
// banner takes the old one's place).
class BannerStandIn : public OsFile {
 public:
  BannerStandIn(int close_code, std::string* written) : close_code_(close_code), written_(written) {}
  int Read(void*, std::size_t, std::size_t* got) override {
    *got = 0;
    return kInvalidHandle;
  }
  int Write(const void* buffer, std::size_t n, std::size_t* put) override {
    written_->append(static_cast<const char*>(buffer), n);
    *put = n;
    return kOk;
  }
  int Seek(std::uint64_t) override { return kOk; }
  int SeekEnd(std::uint64_t* position) override {
    *position = written_->size();
    return kOk;
  }
  int Size(std::uint64_t* size) override {
    *size = written_->size();
    return kOk;
  }
  int Truncate(std::uint64_t) override { return kOk; }
  int Close() override { return close_code_; }

 private:
  int close_code_;
  std::string* written_;
};

class AreaBannerTest : public testing::HostTest {
 protected:
  void SetUp() override {
    HostSettings host;
    host.SystemPath = dir_ + "\\";
    host.Config.FileBasePath = dir_ + "\\";
    InstallHost(host);
    std::filesystem::create_directories(dir_ + "/AREA1");
    testing::WriteFile(dir_ + "/AREA1/FLH00001.BBS", testing::FileHeaderBytes(testing::FileEntry{}));
  }
};

// A banner that could not take the old one's place because another
// program holds the old one (the raw sharing code, which only Windows
// gives here) or may not replace it (5) is passed over as one that could
// not be created: the old banner stays and nothing is reported. Any other
// failed close ends the run with its code.
TEST_F(AreaBannerTest, AFailedCloseOfTheBanner) {
  struct Case {
    int close_code;
    int exit_code;  // -1: the run goes on
  } cases[] = {{kOk, -1}, {kSharingViolation, -1}, {kAccessDenied, -1}, {kDiskFull, kDiskFull}};
  AreaRecord area;
  area.AreaName = "Utilities";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.close_code);
    fake_.error.clear();
    std::string written;
    BannerFile banner{std::make_unique<BannerStandIn>(c.close_code, &written), AreaBannerFileName(1)};
    EXPECT_EQ(ExitCodeOf([&] { WriteAreaBanner(banner, 1, area, AreaPathRecord{}, DefaultColourScheme()); }),
              c.exit_code);
    EXPECT_EQ(banner.File, nullptr);
    EXPECT_GT(written.size(), 500u);
    if (c.exit_code < 0) {
      EXPECT_EQ(fake_.error, "");
    } else {
      EXPECT_NE(fake_.error.find("error " + std::to_string(c.close_code)), std::string::npos) << fake_.error;
      EXPECT_NE(fake_.error.find("FL00001.ASC"), std::string::npos) << fake_.error;
    }
  }
}

}  // namespace
}  // namespace qdl
