// The names Windows takes for devices, which an output is written into
// and never replaced.
#include "platform/win32/device_name.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/errors.h"
#include "platform/named_files.h"
#include "win32_test_support.h"

namespace qdl::win32 {
namespace {

TEST(DeviceName, EveryDeviceWithOrWithoutAnExtension) {
  for (const char* name : {"NUL", "nul", "Nul.html", "NUL.tar.gz", "nul .txt", "CON", "con.htm", "PRN", "AUX.png",
                           "COM1", "com9.txt", "COM1:", "LPT1", "lpt3.html", "COM\xB9", "CONIN$", "conout$"}) {
    EXPECT_TRUE(IsDeviceName(name)) << name;
  }
  for (const char* name : {"", "NULL", "nul-page.html", "xnul", "CONSOLE.htm", "COM", "COM10", "LPT0x", "COMA",
                           ".nul", "banners.html", "CONIN$.txt"}) {
    EXPECT_FALSE(IsDeviceName(name)) << name;
  }
}

// An output named as a device goes into the device (NUL: nowhere), in
// any directory, and makes no file; any other name gets its file whole,
// through a temporary of a short name of its own that does not stay.
TEST_F(Win32Test, AnOutputNamedAsADeviceIsWrittenIntoTheDevice) {
  // WriteNamedFile goes through the platform installed.
  struct Installed {
    Platform* before;
    ~Installed() { SetPlatform(before); }
  } const installed{SetPlatform(platform_.get())};
  for (const std::string& path : {Path("NUL"), Path("Nul.Html"), Path("nul .txt")}) {
    SCOPED_TRACE(path);
    std::string why;
    EXPECT_TRUE(WriteNamedFile(path, "<html></html>", &why)) << why;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  const std::string page = Path(std::string(120, 'p') + ".html");
  std::unique_ptr<OsFile> file;
  ASSERT_EQ(platform_->StartNamedFile(page, &file), kOk);
  std::size_t put = 0;
  ASSERT_EQ(file->Write("page", 4, &put), kOk);
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    EXPECT_LT(entry.path().filename().string().size(), 30u) << entry.path();
  }
  ASSERT_EQ(file->Close(), kOk);
  EXPECT_EQ(qdl::testing::ReadFile(page), "page");
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    static_cast<void>(entry);
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace qdl::win32
