// The process side of the POSIX platform: environment, arguments, clock,
// and what a signal leaves on the terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <string>

#include "console/ecma48.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/restore_signal.h"
#include "platform/system.h"
#include "platform/terminal_events.h"
#include "posix_test_support.h"

namespace qdl::posix {
namespace {

// Exercises the process side mostly through the Platform interface, with the environment and argv
// set up by each test. Variables are set through ScopedEnv, so they return to their old values
// when a test ends. Tests that raise signals do so in a forked child, because the signal ends the
// process or changes how it takes later ones; the parent judges by the wait status and, for the
// terminal, by the bytes on a pipe.
TEST(PosixProcess, EnvironmentValueWhole) {
  const std::string value(300, 'v');
  testing::ScopedEnv long_value("QDL_TEST_LONG", value.c_str());
  testing::ScopedEnv none("QDL_TEST_NONE", nullptr);
  auto platform = testing::MakeTestPlatform();
  EXPECT_EQ(platform->Environment("qdl_test_long"), value);
  EXPECT_TRUE(platform->Environment("QDL_TEST_NONE").empty());
}

TEST(PosixProcess, ArgumentsFromOneAndWhole) {
  std::string long_argument(300, 'a');
  char arg0[] = "qdlbanr";
  char arg1[] = "-?";
  char* argv[] = {arg0, arg1, long_argument.data(), nullptr};
  auto platform = MakeSystemPlatform(3, argv);
  EXPECT_EQ(platform->ArgumentCount(), 2);
  EXPECT_EQ(platform->Argument(1), "-?");
  EXPECT_EQ(platform->Argument(2), long_argument);
  // Index 0 is the program's name and 3 equals argc, the first index past the end; both give an
  // empty string.
  EXPECT_TRUE(platform->Argument(0).empty());
  EXPECT_TRUE(platform->Argument(3).empty());
}

TEST(PosixProcess, FullPathsStartAtTheCurrentDirectory) {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  char arg0[] = "qdlbanr";
  char* argv[] = {arg0, nullptr};
  auto platform = MakeSystemPlatform(1, argv);
  EXPECT_EQ(platform->CurrentDirectory(), std::string_view(cwd));
  std::string full;
  ASSERT_TRUE(platform->FullPath("BBS\\", &full));
  // At the root the directory already ends in a slash, so the base is emptied there; otherwise the
  // test would expect two slashes before BBS.
  const std::string base = std::string(cwd) == "/" ? "" : cwd;
  EXPECT_EQ(full, base + "/BBS\\");
}

TEST(PosixProcess, NowIsTheFixedTimeWhenOneIsSet) {
  // Both platforms outlive the scopes that set the variable, so the later calls of Now run without
  // it.
  std::unique_ptr<Platform> fixed, malformed;
  {
    testing::ScopedEnv time("QDL_FIXED_TIME", "1999-12-31 23:59:58");
    fixed = testing::MakeTestPlatform();
  }
  {
    testing::ScopedEnv time("QDL_FIXED_TIME", "yesterday");
    malformed = testing::MakeTestPlatform();
  }
  const LocalTime t = fixed->Now();  // read at construction only
  EXPECT_EQ(t, (LocalTime{1999, 12, 31, 23, 59, 58}));
  // A value that does not parse is passed over and the real clock answers, hence only a lower
  // bound on the year.
  EXPECT_GE(malformed->Now().Year, 2024);
}

// The clock's reading past 2038, when a 32-bit time_t has run out.
TEST(PosixProcess, TheClockReadsOnPast2038) {
  {
    testing::ScopedEnv utc("TZ", "UTC0");
    // localtime_r need not look at TZ again by itself, so the changed zone is loaded here.
    tzset();
    EXPECT_EQ(LocalTimeAt(2147483647), (LocalTime{2038, 1, 19, 3, 14, 7}));
    // One second past the largest signed 32-bit count, where a narrower time_t would wrap to a
    // negative time.
    EXPECT_EQ(LocalTimeAt(2147483648), (LocalTime{2038, 1, 19, 3, 14, 8}));
    EXPECT_EQ(LocalTimeAt(4102444799), (LocalTime{2099, 12, 31, 23, 59, 59}));
    EXPECT_EQ(LocalTimeAt(0), (LocalTime{1970, 1, 1, 0, 0, 0}));
  }
  tzset();  // the machine's own zone again
}

// The bytes the console hands over when it watches the terminal: the
// restore sequence, the same as at the end of a run.
TEST(PosixProcess, SignalLeavesTheTerminalOnTheRestoreRow) {
  struct Case {
    int row;
    int signal_number;
    const char* written;
  };
  // The restore row ends up as the first number of the last sequence; row 0 means that nothing is
  // written, though the signal still ends the process.
  const Case cases[] = {
      {12, SIGTERM, "\x1b[r\x1b[0m\x1b[12;1H"},
      {7, SIGHUP, "\x1b[r\x1b[0m\x1b[7;1H"},
      {3, SIGINT, "\x1b[r\x1b[0m\x1b[3;1H"},
      {0, SIGTERM, ""},
  };
  for (const Case& c : cases) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      dup2(out[1], 1);
      close(out[0]);
      // An ignored signal stays ignored across fork and exec, so the default is set first, before
      // the platform's constructor installs its handlers.
      signal(c.signal_number, SIG_DFL);  // as a terminal session starts it
      auto platform = testing::MakeTestPlatform();
      platform->WatchTerminal(kRestoreHead, kRestoreTail)->SetRestoreRow(c.row);
      raise(c.signal_number);
      // An ordinary exit makes WIFSIGNALED false, so a signal that fails to end the child fails
      // the test.
      _exit(99);  // not reached
    }
    // While the parent held its own write end, read would never report the end of the pipe and the
    // loop below would hang.
    close(out[1]);
    std::string written;
    char buffer[64];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) written.append(buffer, n);
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number) << c.row;
    EXPECT_EQ(written, c.written);
  }
}

TEST(PosixProcess, InterruptKeysCanBeIgnored) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto platform = testing::MakeTestPlatform();
    platform->IgnoreInterruptKeys();
    // By default either signal would kill the child, so reaching the exit with status 0 shows that
    // both were ignored.
    raise(SIGINT);
    raise(SIGQUIT);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace qdl::posix
