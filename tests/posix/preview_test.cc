// The built qdlview on what an operator may hand it: directories, FIFOs,
// unreadable and missing files, unknown options, and a page of banners.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "board_builder.h"
#include "run_program.h"

namespace qdl::testing {
namespace {

class PreviewTest : public ::testing::Test {
 protected:
  ~PreviewTest() override { RemoveTree(dir_); }

  static RunResult View(std::vector<std::string> args, std::string program = QDLVIEW_BINARY) {
    RunOptions options;
    options.program = std::move(program);
    options.args = std::move(args);
    // A FIFO that blocked would fail the run's bound, not hold the test.
    const RunningProgram running = StartProgram(options);
    return FinishProgram(running, 20);
  }

  std::string dir_ = MakeTempDir("qdl-view");
};

TEST_F(PreviewTest, WhatIsNoFileIsRefusedInOneLineWithoutWaiting) {
  const std::string banner = dir_ + "/FL00001.ASC";
  WriteFile(banner, "\x0B" "b0eHello\r\n");
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{dir_}, "qdlview: " + dir_ + ": is a directory\n"},
      {{fifo}, "qdlview: " + fifo + ": is a FIFO, not a file\n"},
      {{dir_ + "/missing"}, "qdlview: " + dir_ + "/missing: No such file or directory\n"},
      {{"--plain", "--html", banner}, "qdlview: --plain is for the terminal, not --html or --png; see 'qdlview --help'\n"},
      {{"--bogus", banner}, "qdlview: unknown option '--bogus'; see 'qdlview --help'\n"},
      {{"--png"}, "qdlview: --png needs the name of the picture to write; see 'qdlview --help'\n"},
      {{}, "usage: qdlview [--plain] FILE...\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = View(c.args);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 2) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "") << c.err;
  }
  // On the terminal the other files are still shown; a page is all or nothing.
  const RunResult shown = View({"--plain", dir_, banner});
  EXPECT_EQ(shown.exit_code, 2);
  EXPECT_EQ(shown.out, "Hello\n");
  const RunResult page = View({"--html", banner, fifo});
  EXPECT_EQ(page.exit_code, 2);
  EXPECT_EQ(page.out, "");
  // "--" ends the options: a file may begin with two dashes.
  WriteFile(dir_ + "/--plain", "x");
  const RunResult dashed = View({"--plain", "--", dir_ + "/--plain"});
  EXPECT_EQ(dashed.exit_code, 0);
  EXPECT_EQ(dashed.out, "x");
}

TEST_F(PreviewTest, AnUnreadableFileIsRefusedInOneLine) {
  const std::string file = dir_ + "/secret.asc";
  WriteFile(file, "secret");
  ASSERT_EQ(chmod(file.c_str(), 0), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  // Root reads anything: the viewer then runs as nobody.
  const bool root = geteuid() == 0;
  if (root && access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to run as nobody";
  const RunResult r = root ? View({"--reuid=65534", "--regid=65534", "--clear-groups", QDLVIEW_BINARY, file},
                                  "/usr/bin/setpriv")
                           : View({file});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, "qdlview: " + file + ": Permission denied\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(PreviewTest, HelpAndVersion) {
  const RunResult help = View({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  for (const char* word : {"--plain", "--html", "--png OUT.png", "--help", "--version", "Exit codes"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  const RunResult version = View({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "qdlview (QDLBANR WIN32) v2.15g3, build 11.01.14\n");
}

}  // namespace
}  // namespace qdl::testing
