#include "platform/failure.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace qdl {
namespace {

// Each program names itself in its reports: qdlview's failed write is
// qdlview's, not qdlbanr's.
TEST(FailureReport, NamesTheProgramThatFailed) {
  FakePlatform fake;
  ScopedPlatform scoped(&fake);
  for (const std::string_view name : {"qdlview", "qdlbanr"}) {
    fake.error.clear();
    SetCommandName(name);
    try {
      FailedFileOperation(112, "C:\\QDL\\FILES\\AREA1\\FL00001.ASC");
      ADD_FAILURE() << "the run went on";
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.Code, 112);
    }
    EXPECT_EQ(fake.error, std::string(name) +
                              ": failed file operation, error 112 (disk full): "
                              "C:\\QDL\\FILES\\AREA1\\FL00001.ASC\n");
  }
}

}  // namespace
}  // namespace qdl
