// The names Windows takes for devices, which an output is written into
// and never replaced.
#include "platform/win32/device_name.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qdl::win32
