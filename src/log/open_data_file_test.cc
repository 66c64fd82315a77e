/*
 * Checks what an open leaves behind by the sequence of events the fake platform records: a console
 * line and then a log entry after a failure, nothing after a success. The log is open throughout
 * each test, and the events of its own opening are cleared beforehand. Failures that are hard to
 * bring about on a real disk are injected by a FaultPlatform laid over the fake one.
 */
#include "log/open_data_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "host/host_state.h"
#include "log/activity_log.h"
#include "fault_platform.h"
#include "platform/errors.h"
#include "test_env.h"

namespace qdl {
namespace {

class OpenDataFileTest : public testing::HostTest {
 protected:
  // The host goes in first, because OpenLog takes its path from it.
  void SetUp() override {
    HostSettings host;
    host.Config.LogPath = dir_ + "/QDL.LOG";
    InstallHost(host);
    ASSERT_EQ(ExitCodeOf([] { OpenLog("QHD", "QDLBANR", "WIN32"); }), -1);
    fake_.events.clear();
  }
  void TearDown() override { CloseLog(); }
};

TEST_F(OpenDataFileTest, AFailedOpenIsReportedOnTheConsoleThenInTheLog) {
  std::filesystem::create_directories(dir_ + "/qdl");
  // FLH00001.BBS is made as a directory, so opening it as a file gives error 5 instead of "not
  // found".
  std::filesystem::create_directories(dir_ + "/QDL/AREA1/FLH00001.BBS");
  const std::string upper_dir = testing::Upper(dir_);
  struct Case {
    std::string name;
    std::string console;
    std::string log;
    int fail = 0;  // when nonzero, the platform fails the open with it
  };
  const std::string missing = upper_dir + "/QDL/FILES.QDL";
  const std::string no_dir = upper_dir + "/QDL/AREA2/FLH00101.BBS";
  const std::string directory = upper_dir + "/QDL/AREA1/FLH00001.BBS";
  // A missing file and a missing directory read alike. Only "not found" is worded differently in
  // the log, with "File" before it and a full stop after.
  const Case cases[] = {
      {dir_ + "/qdl/files.qdl", missing + " not found", "File " + missing + " not found."},
      {dir_ + "/qdl/area2/flh00101.bbs", no_dir + " not found", "File " + no_dir + " not found."},
      {dir_ + "/QDL/AREA1/FLH00001.BBS", "Error 5 opening " + directory, "Error 5 opening " + directory},
      {dir_ + "/qdl/files.qdl", "Too many files open, while opening " + missing,
       "Too many files open, while opening " + missing, kTooManyOpenFiles},
      {dir_ + "/qdl/files.qdl", "Error 31 opening " + missing, "Error 31 opening " + missing,
       kGeneralFailure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.console);
    fake_.events.clear();
    testing::FaultPlatform faults(&fake_);
    // With 0 nothing is injected and the disk decides the result.
    faults.fail_at = c.fail != 0 ? 1 : 0;
    faults.fail_code = c.fail;
    ScopedPlatform scoped(&faults);
    RecordFile file;
    EXPECT_FALSE(OpenDataFile(file, 128, 0x40, c.name));
    EXPECT_FALSE(file.IsOpen());
    ASSERT_EQ(fake_.events.size(), 2u);
    EXPECT_EQ(fake_.events[0], "out:\xE2\x96\xA0 " + c.console + "\n");
    EXPECT_EQ(fake_.events[1], "log:> 07:08:09  " + c.log + "\r\n");
  }
}

TEST_F(OpenDataFileTest, ASuccessfulOpenWritesNothing) {
  testing::WriteFile(dir_ + "/FILES.QDL", std::string(256, 'x'));
  RecordFile file;
  ASSERT_TRUE(OpenDataFile(file, 128, 0x40, dir_ + "/files.qdl"));
  // 256 bytes at 128 bytes a record.
  EXPECT_EQ(file.RecordCount(), 2);
  EXPECT_TRUE(fake_.events.empty());
}

}  // namespace
}  // namespace qdl
