/*
 * Runs the activity log against files under dir_ and compares what ends up in them byte for byte.
 * A test installs host settings with UseLogPath, which has to come before the open because the
 * path is taken from them, then opens the log, adds entries with LogLine and closes it before
 * reading the file. Time, pauses and console output go through fake_, so stamps and waits can be
 * checked exactly.
 */
#include "log/activity_log.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "host/board_files.h"
#include "host/host_state.h"
#include "platform/errors.h"
#include "test_env.h"

namespace qdl {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// What opening the log writes at the fixture's starting time. Tests that expect it must not change
// fake_.now before Open().
const char kSection[] =
    "\r\n"
    "----------  05-Mar-2011\r\n"
    "> 07:08:09  QDLBANR WIN32 Activated\r\n";

class ActivityLogTest : public testing::HostTest {
 protected:
  // Replaces the whole host settings, not just the path; node is narrowed to eight bits, so keep
  // it within 0 to 255.
  void UseLogPath(const std::string& path, int node = 1) {
    HostSettings host;
    host.NodeNumber = static_cast<std::uint8_t>(node);
    host.Config.LogPath = path;
    InstallHost(host);
  }
  // Gives -1 when OpenLog returns and the run goes on, otherwise the code the run ended with.
  int Open() { return ExitCodeOf([&] { OpenLog("QHD", "QDLBANR", "WIN32", reports_); }); }
};

TEST_F(ActivityLogTest, SectionAppendedAfterTheLastByteWhetherOrNotItEndsALine) {
  const std::string path = dir_ + "/QDL.LOG";
  // With no line end here, the section's leading CR LF is what finishes this line.
  WriteFile(path, "earlier entry without a line end");
  UseLogPath(path);
  ASSERT_EQ(Open(), -1);
  LogLine("");
  // Moved after Open() so that the last entry shows each line is stamped when it is written, not
  // when the log was opened.
  fake_.now = {2011, 12, 31, 23, 59, 59};
  LogLine("QDLBANR WIN32 Deactivated");
  CloseLog();
  EXPECT_EQ(ReadFile(path), std::string("earlier entry without a line end") + kSection +
                                "> 07:08:09  \r\n> 23:59:59  QDLBANR WIN32 Deactivated\r\n");
  EXPECT_EQ(Output(), "");
}

TEST_F(ActivityLogTest, ANewLogBeginsWithTheSection) {
  const std::string path = dir_ + "/new.log";
  UseLogPath(path);
  fake_.now = {2011, 12, 31, 23, 59, 59};
  ASSERT_EQ(Open(), -1);
  CloseLog();
  EXPECT_EQ(ReadFile(path), "\r\n----------  31-Dec-2011\r\n> 23:59:59  QDLBANR WIN32 Activated\r\n");
}

TEST_F(ActivityLogTest, MarkersForNodeAndTagInEitherCase) {
  struct Case {
    const char* pattern;
    int node;
    const char* file;
  };
  const Case cases[] = {
      {"/NODE*N.LOG", 3, "/NODE3.LOG"},
      {"/NODE*N.LOG", 12, "/NODE12.LOG"},
      {"/*T*N.LOG", 3, "/QHD3.LOG"},
      {"/*t*n.LOG", 12, "/QHD12.LOG"},
      {"/PLAIN.LOG", 3, "/PLAIN.LOG"},
  };
  for (const Case& c : cases) {
    UseLogPath(dir_ + c.pattern, c.node);
    ASSERT_EQ(Open(), -1);
    CloseLog();
    EXPECT_EQ(std::string(RunLogPath("QHD")), dir_ + c.file);
    EXPECT_TRUE(testing::Exists(dir_ + c.file)) << c.file;
  }
}

TEST_F(ActivityLogTest, InvalidLogPath) {
  for (const std::string& path : {dir_ + "/no/such/dir/QDL.LOG", std::string()}) {
    // Each pass must see only its own message.
    fake_.output.clear();
    UseLogPath(path);
    EXPECT_EQ(Open(), 1);
    EXPECT_EQ(Output(), "\xE2\x96\xA0 Invalid Log Path : " + path + "\n");
  }
  // The failed open must not create the missing directories either.
  EXPECT_FALSE(testing::Exists(dir_ + "/no"));
}

// A preview checks the log's path as a run does, but makes no log, holds
// none (the other nodes go on writing it) and writes no entry.
TEST_F(ActivityLogTest, APreviewChecksThePathAndWritesNothing) {
  const auto preview = [&] { OpenLog("QHD", "QDLBANR", "WIN32", reports_, LogUse::kNone); };
  UseLogPath(dir_ + "/no/such/dir/QDL.LOG");
  EXPECT_EQ(ExitCodeOf(preview), 1);
  EXPECT_EQ(Output(), "\xE2\x96\xA0 Invalid Log Path : " + dir_ + "/no/such/dir/QDL.LOG\n");
  const std::string path = dir_ + "/QDL.LOG";
  UseLogPath(path);
  ASSERT_EQ(ExitCodeOf(preview), -1);
  LogLine("an entry");
  CloseLog();
  EXPECT_FALSE(testing::Exists(path));
  WriteFile(path, "another node's\r\n");
  std::unique_ptr<OsFile> other;
  ASSERT_EQ(OpenFile(path, 0x10, &other), kOk);  // held, denying everything
  ASSERT_EQ(ExitCodeOf(preview), -1);
  // No pause, although the file is held: a preview does not wait for its turn.
  EXPECT_EQ(fake_.paused_ms, 0);
  LogLine("an entry");
  CloseLog();
  other.reset();
  EXPECT_EQ(ReadFile(path), "another node's\r\n");
}

TEST_F(ActivityLogTest, LongEntriesAreCutToKeepTheirLineEnd) {
  const std::string path = dir_ + "/QDL.LOG";
  UseLogPath(path);
  ASSERT_EQ(Open(), -1);
  // The stamp takes 12 bytes, so 241 more and the CR LF make 255: the longest entry kept whole.
  LogLine(std::string(241, 'a'));
  LogLine(std::string(300, 'b'));
  CloseLog();
  const std::string log = ReadFile(path);
  EXPECT_NE(log.find("> 07:08:09  " + std::string(241, 'a') + "\r\n"), std::string::npos);
  EXPECT_NE(log.find("> 07:08:09  " + std::string(241, 'b') + "\r\n"), std::string::npos);
  // A run of 242 would mean that the cut came too late.
  EXPECT_EQ(log.find(std::string(242, 'b')), std::string::npos);
}

TEST_F(ActivityLogTest, WaitsWhileAnotherProgramHoldsTheLog) {
  const std::string path = dir_ + "/QDL.LOG";
  WriteFile(path, "");
  UseLogPath(path);
  std::unique_ptr<OsFile> other;  // another node, writing, denying writes
  ASSERT_EQ(OpenFile(path, 0x21, &other, OpenKind::kAppend), kOk);
  // Lets go of the file from inside the wait, once 300 ms of pauses have been counted; the log
  // must then open without a further pause.
  fake_.on_pause = [&] {
    if (fake_.paused_ms >= 300) other.reset();
  };
  ASSERT_EQ(Open(), -1);
  EXPECT_EQ(fake_.paused_ms, 300);
  CloseLog();
  EXPECT_EQ(ReadFile(path), kSection);
}

TEST_F(ActivityLogTest, ARefusalThatWaitingCannotCureEndsTheRunAtOnce) {
  // A directory of the log's name counts as an existing log.
  const std::string path = dir_ + "/QDL.LOG";
  std::filesystem::create_directory(path);
  UseLogPath(path);
  // The same code as for a hold that outlasts the wait; the pause count tells the two apart.
  EXPECT_EQ(Open(), kAccessDenied);
  EXPECT_EQ(fake_.paused_ms, 0);
  EXPECT_NE(fake_.error.find("error 5"), std::string::npos);
}

TEST_F(ActivityLogTest, AHoldThatNeverEndsIsGivenUpAfterTenMinutes) {
  const std::string path = dir_ + "/QDL.LOG";
  WriteFile(path, "");
  UseLogPath(path);
  std::unique_ptr<OsFile> other;
  ASSERT_EQ(OpenFile(path, 0x10, &other), kOk);  // denies everything
  EXPECT_EQ(Open(), kAccessDenied);
  EXPECT_EQ(fake_.paused_ms, kShareWaitLimitMs);
  other.reset();  // a real share mode keeps even the test from reading it
  EXPECT_EQ(ReadFile(path), "");
}

}  // namespace
}  // namespace qdl
