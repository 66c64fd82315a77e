// The built qdlview on what an operator may hand it: directories, FIFOs,
// unreadable and missing files, unknown options, standard input, and the
// rules of colour on a pipe and on a terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "board_builder.h"
#include "cli/version.h"
#include "run_program.h"
#include "view/html_preview.h"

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
      {{"--p", banner}, "qdlview: option '--p' is ambiguous (--plain, --png); see 'qdlview --help'\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = View(c.args);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 2) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "") << c.err;
  }
  // No file at all: the help's usage lines, the same words, and why.
  const std::string help = View({"--help"}).out;
  const RunResult none = View({});
  EXPECT_EQ(none.exit_code, 2);
  ASSERT_TRUE(help.starts_with("Usage: qdlview "));
  const std::string usage = help.substr(0, help.find("\nShows ") + 1);
  EXPECT_EQ(none.err, usage + "qdlview: no FILE given; see 'qdlview --help'\n");
  // A long option by a beginning no other has, as getopt_long takes it.
  const RunResult prefix = View({"--pla", "--col=never", banner});
  EXPECT_EQ(prefix.exit_code, 0) << prefix.err;
  EXPECT_EQ(prefix.out, "Hello\n");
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

// Colours on a terminal only, unless asked for; NO_COLOR (set and not
// empty) and a dumb terminal take them away unless asked for.
TEST_F(PreviewTest, ColourWhereItIsWanted) {
  const std::string banner = dir_ + "/FL00001.ASC";
  WriteFile(banner, "\x0B" "b0eHello\r\n");
  struct Case {
    bool terminal;
    std::vector<std::string> args;
    std::vector<std::string> env;
    bool colour;
  };
  const Case cases[] = {
      {false, {}, {}, false},
      {false, {"--color=always"}, {}, true},
      {false, {"--color"}, {"NO_COLOR=1"}, true},
      {true, {}, {}, true},
      {true, {"--color=auto"}, {"NO_COLOR="}, true},
      {true, {}, {"NO_COLOR=1"}, false},
      {true, {}, {"TERM=dumb"}, false},
      {true, {"--color=always"}, {"TERM=dumb"}, true},
      {true, {"--color=never"}, {}, false},
      {true, {"--plain"}, {}, false},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.program = QDLVIEW_BINARY;
    options.args = c.args;
    options.args.push_back(banner);
    options.env = c.env;
    const RunResult r = c.terminal ? RunProgramOnTerminal(options, 80, 25) : RunProgram(options);
    std::string trace = c.terminal ? "terminal" : "pipe";
    for (const std::string& s : c.args) trace += " " + s;
    for (const std::string& s : c.env) trace += " " + s;
    EXPECT_EQ(r.exit_code, 0) << trace;
    EXPECT_NE(r.out.find("Hello"), std::string::npos) << trace;
    EXPECT_EQ(r.out.find('\x1B') != std::string::npos, c.colour) << trace << ": " << r.out;
  }
  const RunResult refused = View({"--color=sometimes", banner});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_EQ(refused.err, "qdlview: --color takes never, auto or always; see 'qdlview --help'\n");
}

// "-" is standard input, from a pipe as from a file.
TEST_F(PreviewTest, StandardInputIsTheFileDash) {
  const std::string bytes = "\x0B" "b0eHello\r\n";
  WriteFile(dir_ + "/in.asc", bytes);
  const RunResult shown = View({"-c", "cat \"$1\" | \"$0\" --plain -", QDLVIEW_BINARY, dir_ + "/in.asc"}, "/bin/sh");
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  EXPECT_EQ(shown.out, "Hello\n");
  const RunResult page = View({"-c", "exec \"$0\" --html - < \"$1\"", QDLVIEW_BINARY, dir_ + "/in.asc"}, "/bin/sh");
  EXPECT_EQ(page.exit_code, 0) << page.err;
  EXPECT_EQ(page.out, HtmlPreview({ShownFile{"standard input", bytes}}));
}

TEST_F(PreviewTest, HelpAndVersion) {
  const RunResult help = View({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  for (const char* word : {"--plain", "--color[=WHEN]", "NO_COLOR", "--html", "--ice", "--help",
                           "--version", "Exit codes"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  // The pictures' options where the build has them (libpng and the fonts).
  for (const char* word : {"--png OUT.png", "--scale N"}) {
#ifdef QDL_HAVE_PNG
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
#else
    EXPECT_EQ(help.out.find(word), std::string::npos) << word;
#endif
  }
  const RunResult version = View({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, VersionText("qdlview"));
  EXPECT_TRUE(version.out.starts_with("qdlview (qdlbanr) 2.15g3\nBuild 11.01.14, for Linux on ")) << version.out;
}

}  // namespace
}  // namespace qdl::testing
