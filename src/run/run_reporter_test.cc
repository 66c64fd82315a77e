/*
 * Drives OpenDataFile and RunReporter against a fake platform that records console and log output
 * as one ordered list of events and the standard error text as one string. Comparing the whole
 * list checks the order of the reports and also that nothing extra was written. The fixture opens
 * the log first, since the failure reports are expected there too, and its reporter shares news_
 * with the tests, where the failure's words are read back.
 */
#include "run/run_reporter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "host/host_state.h"
#include "log/activity_log.h"
#include "log/open_data_file.h"
#include "text/messages.h"
#include "fault_platform.h"
#include "platform/errors.h"
#include "test_env.h"

namespace qdl {
namespace {

class OpenDataFileTest : public testing::HostTest {
 protected:
  void SetUp() override {
    HostSettings host;
    host.Config.LogPath = dir_ + "/QDL.LOG";
    InstallHost(host);
    ASSERT_EQ(ExitCodeOf([&] { OpenLog("QHD", "QDLBANR", "WIN32", reports_); }), -1);
    // Whatever opening the log wrote is dropped, so that the tests count only their own events.
    fake_.events.clear();
  }
  void TearDown() override { CloseLog(); }
};

TEST_F(OpenDataFileTest, AFailedOpenIsReportedOnTheConsoleThenInTheLog) {
  std::filesystem::create_directories(dir_ + "/qdl");
  // A directory stands where the area's file list would be: the name exists but cannot be opened
  // as a file, which gives error 5 instead of "not found".
  std::filesystem::create_directories(dir_ + "/QDL/AREA1/FLH00001.BBS");
  const std::string upper_dir = testing::Upper(dir_);
  struct Case {
    std::string name;
    std::string console;
    std::string log;
    int fail = 0;  // when nonzero, the platform fails the open with it
  };
  // The names are passed with lower-case parts, but the reports are expected with the whole path
  // in upper case.
  const std::string missing = upper_dir + "/QDL/FILES.QDL";
  const std::string no_dir = upper_dir + "/QDL/AREA2/FLH00101.BBS";
  const std::string directory = upper_dir + "/QDL/AREA1/FLH00001.BBS";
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
    // Cases without a code leave fail_at at 0 and get their error from the files on disk; the
    // others fail at the first operation with the given code.
    faults.fail_at = c.fail != 0 ? 1 : 0;
    faults.fail_code = c.fail;
    ScopedPlatform scoped(&faults);
    RecordFile file;
    EXPECT_FALSE(OpenDataFile(file, 128, 0x40, c.name, reports_));
    EXPECT_FALSE(file.IsOpen());
    // Exactly two events, so a report given twice or to the console alone fails here; the order,
    // console before log, is checked below.
    ASSERT_EQ(fake_.events.size(), 2u);
    EXPECT_EQ(fake_.events[0], "out:\xE2\x96\xA0 " + c.console + "\n");
    EXPECT_EQ(fake_.events[1], "log:> 07:08:09  " + c.log + "\r\n");
  }
}

TEST_F(OpenDataFileTest, ASuccessfulOpenWritesNothing) {
  // 256 bytes in records of 128 make the 2 records expected below. The file is created in upper
  // case and opened in lower case, so the open must also match names regardless of case.
  testing::WriteFile(dir_ + "/FILES.QDL", std::string(256, 'x'));
  RecordFile file;
  ASSERT_TRUE(OpenDataFile(file, 128, 0x40, dir_ + "/files.qdl", reports_));
  EXPECT_EQ(file.RecordCount(), 2);
  EXPECT_TRUE(fake_.events.empty());
}

// Every report reaches everyone who shows it, in order: the console, the
// log, the standard error stream (the local name), the page; a refusal's
// lines are the words of the run's failure, each one's.
TEST_F(OpenDataFileTest, EachReportReachesEveryoneWhoShowsIt) {
  // Joins what it hears into one string, each call ended by a semicolon, so a second call would
  // show in the comparison.
  struct Page final : PageReports {
    void DataFileNotOpened(std::string_view console_line, std::string_view name) override {
      heard += std::string(console_line) + "|" + std::string(name) + ";";
    }
    std::string heard;
  } page;
  // Gives the board path a local name, which the operator's line is expected to add in brackets.
  fake_.local_names = {{"C:\\QDL\\FILES.QDL", "/srv/bbs/QDL/FILES.QDL"}};
  SetCommandName("qdlbanr");
  RunReporter on_page(news_, &page);
  on_page.DataFileNotOpened(kFileNotFound, "C:\\QDL\\FILES.QDL");
  EXPECT_EQ(fake_.events, (std::vector<std::string>{"out:\xE2\x96\xA0 C:\\QDL\\FILES.QDL not found\n",
                                                    "log:> 07:08:09  File C:\\QDL\\FILES.QDL not found.\r\n"}));
  EXPECT_EQ(fake_.error, "qdlbanr: C:\\QDL\\FILES.QDL not found (/srv/bbs/QDL/FILES.QDL)\n");
  // The page receives the console line still in code page 437, with \xFE for the square that the
  // console event shows as UTF-8, and the board path, not the local one.
  EXPECT_EQ(page.heard, "\xFE C:\\QDL\\FILES.QDL not found|C:\\QDL\\FILES.QDL;");
  EXPECT_EQ(news_.Failure, "");  // a file that did not open ends nothing by itself

  // The area lists did not open: the run ends with that report's words.
  fake_.events.clear();
  on_page.AreaListsNotOpened(kFileNotFound, "C:\\QDL\\FILES.QDL");
  // A single event: the "not found" line is not shown again here, though its words do stand in the
  // run's failure.
  EXPECT_EQ(fake_.events, (std::vector<std::string>{"out:\xE2\x96\xA0 Exiting at Errorlevel 1\n"}));
  EXPECT_EQ(news_.Failure, "C:\\QDL\\FILES.QDL not found Exiting at Errorlevel 1");

  // A refusal: its lines, their words, the local name of its path, then
  // what to change.
  news_.Failure.clear();
  fake_.events.clear();
  fake_.error.clear();
  reports_.Refused(Refusal{{message::kInvalidLogPath + Text("C:\\QDL\\FILES.QDL"), message::kUseQdlset},
                           "C:\\QDL\\FILES.QDL",
                           {"qdlbanr: make it\n"}});
  // Both lines of the refusal reach the console, and none of them the log.
  EXPECT_EQ(fake_.events,
            (std::vector<std::string>{"out:\xE2\x96\xA0 Invalid Log Path : C:\\QDL\\FILES.QDL\n",
                                      "out:\xE2\x96\xA0 Use QDLSET.EXE to Create it\n"}));
  // Only the refusal's first line goes to the operator, with the local name added; the hint
  // follows unchanged.
  EXPECT_EQ(fake_.error,
            "qdlbanr: Invalid Log Path : C:\\QDL\\FILES.QDL (/srv/bbs/QDL/FILES.QDL)\nqdlbanr: make it\n");
  EXPECT_EQ(news_.Failure, "Invalid Log Path : C:\\QDL\\FILES.QDL Use QDLSET.EXE to Create it");
}

}  // namespace
}  // namespace qdl
