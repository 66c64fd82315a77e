#include "run/long_options.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fake_platform.h"
#include "platform/errors.h"
#include "platform/system.h"

namespace qdl {
namespace {

struct Answer {
  int code = -1;
  std::string out;
  std::string err;
};

Answer Answered(std::vector<std::string> arguments, int output_error = 0) {
  FakePlatform fake;
  fake.arguments = std::move(arguments);
  fake.output_error = output_error;
  ScopedPlatform scoped(&fake);
  Answer a;
  const LongOptionChoice choice = ChooseLongOption(fake.arguments);
  const bool run = choice.Kind == LongOption::kNone || choice.Kind == LongOption::kPreview;
  a.code = run ? -1 : AnswerLongOption(choice);
  a.out = fake.output;
  a.err = fake.error;
  return a;
}

TEST(LongOptionsTest, TheFirstDoubleDashArgumentDecides) {
  struct Case {
    std::vector<std::string> args;
    int code;  // -1: not answered, the run goes on
    std::string out_starts;
    std::string err;
  };
  const Case cases[] = {
      // The board's own keys and every other argument are left to the run.
      {{}, -1, "", ""},
      {{"-?", "/?", "-FROM3", "-to5", "-N2", "-hx", "-H", "-", "x--help"}, -1, "", ""},
      {{"-FROM3", "--help"}, 0, "Usage: qdlbanr ", ""},
      // "-h" alone is the help, wherever it stands.
      {{"-FROM3", "-h", "--bogus"}, 0, "Usage: qdlbanr ", ""},
      {{"--version", "--bogus"}, 0, "qdlbanr 2.15g3", ""},
      {{"--from=5"}, 2, "", "qdlbanr: unknown option '--from=5'; see 'qdlbanr --help'\n"},
      {{"--bogus", "--help"}, 2, "", "qdlbanr: unknown option '--bogus'; see 'qdlbanr --help'\n"},
      // Case-sensitive names, whole or by a beginning that no other has, as
      // getopt_long takes them; the nearest named.
      {{"--prev=x.html"}, -1, "", ""},
      {{"--he"}, 0, "Usage: qdlbanr ", ""},
      {{"--v", "--bogus"}, 0, "qdlbanr 2.15g3", ""},
      {{"--stat", "x.json"}, -1, "", ""},
      {{"--he=yes"}, 2, "", "qdlbanr: unknown option '--he=yes'; see 'qdlbanr --help'\n"},
      {{"--HELP"}, 2, "", "qdlbanr: unknown option '--HELP' (did you mean --help?); see 'qdlbanr --help'\n"},
      {{"--help=yes"}, 2, "", "qdlbanr: unknown option '--help=yes' (did you mean --help?); see 'qdlbanr --help'\n"},
      // "--" ends the options: nothing after it is one.
      {{"--"}, -1, "", ""},
      {{"--", "--bogus", "--help", "-h"}, -1, "", ""},
      {{"--bogus", "--"}, 2, "", "qdlbanr: unknown option '--bogus'; see 'qdlbanr --help'\n"},
      {{"--prevew=x.html"}, 2, "",
       "qdlbanr: unknown option '--prevew=x.html' (did you mean --preview?); see 'qdlbanr --help'\n"},
      {{"--dry-run"}, 2, "", "qdlbanr: unknown option '--dry-run' (did you mean --preview?); see 'qdlbanr --help'\n"},
      {{"--versoin"}, 2, "", "qdlbanr: unknown option '--versoin' (did you mean --version?); see 'qdlbanr --help'\n"},
      // The figures: a document of their own, named once.
      {{"--stats=x.json", "--preview", "x.html"}, -1, "", ""},
      {{"--stats", "x.json", "--stats=y.json"}, 2, "", "qdlbanr: --stats is given twice; see 'qdlbanr --help'\n"},
      {{"--stats"}, 2, "", "qdlbanr: --stats needs the name of the document to write; see 'qdlbanr --help'\n"},
      {{"--stats=x", "--preview=x"}, 2, "",
       "qdlbanr: --stats and --preview name the same file; see 'qdlbanr --help'\n"},
      // A preview is a run, unless another option decides; its page is named.
      {{"--preview=x.html", "-FROM2"}, -1, "", ""},
      {{"--preview", "x.html", "--help"}, 0, "Usage: qdlbanr ", ""},
      {{"--preview", "--bogus"}, 2, "",
       "qdlbanr: --preview needs the name of the page to write; see 'qdlbanr --help'\n"},
      {{"--preview="}, 2, "", "qdlbanr: --preview needs the name of the page to write; see 'qdlbanr --help'\n"},
      // Nothing of an argument can act on the terminal.
      {{std::string("--\x1b[2J\xFE", 7)}, 2, "",
       "qdlbanr: unknown option '--\\x1B[2J\\xFE'; see 'qdlbanr --help'\n"},
  };
  for (const Case& c : cases) {
    const Answer a = Answered(c.args);
    const std::string label = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(a.code, c.code) << label;
    EXPECT_EQ(a.out.substr(0, c.out_starts.size()), c.out_starts) << label;
    if (c.out_starts.empty()) {
      EXPECT_EQ(a.out, "") << label;
    }
    EXPECT_EQ(a.err, c.err) << label;
  }
}

// A separate value that begins with "-" is neither taken nor left to the
// board on a guess ("--stats -N2" meant the node as often as a file).
TEST(LongOptionsTest, AValueOfItsOwnBeginsWithNoDash) {
  for (const auto& [args, err] : {
           std::pair<std::vector<std::string>, std::string>{
               {"--stats", "-N2"},
               "qdlbanr: --stats takes no value that begins with '-' (--stats=./-N2 names such a file); "
               "see 'qdlbanr --help'\n"},
           {{"--preview", "-FROM3"},
            "qdlbanr: --preview takes no value that begins with '-' (--preview=./-FROM3 names such a file); "
            "see 'qdlbanr --help'\n"},
       }) {
    const Answer a = Answered(args);
    EXPECT_EQ(a.code, kRefusedOption) << args[1];
    EXPECT_EQ(a.err, err);
  }
}

// The version as GNU programs give it: the build, the system it is for,
// the copyright and the licence; the board's edition (WIN32) only where
// it is the system's.
TEST(LongOptionsTest, VersionNamesTheSystemTheCopyrightAndTheLicence) {
  const std::string version = Answered({"--version"}).out;
  const std::string end(kSystemLineEnd);
  // The first line ends with the version after its last space.
  EXPECT_TRUE(version.starts_with("qdlbanr 2.15g3" + end + "Build 11.01.14, for " + std::string(kBuildSystem) + end))
      << version;
  EXPECT_EQ(version.find("WIN32"), std::string::npos);
  EXPECT_NE(version.find(end + "Copyright (C) 2011-2026 the qdlbanr developers" + end), std::string::npos);
  EXPECT_NE(version.find(end + "License MIT (Expat): "), std::string::npos);
  EXPECT_NE(version.find("There is NO WARRANTY"), std::string::npos);
  EXPECT_EQ(kBuildSystem.starts_with("Windows"), kSystemHasDriveLetters);
}

TEST(LongOptionsTest, HelpNamesEveryOptionVariableAndExitCode) {
  const std::string help = Answered({"--help"}).out;
  for (const char* word : {"-FROM<area>", "-TO<area>", "-N<node>", "-? or /?", "--preview=PAGE.html",
                           "--preview PAGE.html", "--help", "--version",
                           "--stats=FILE", "-h", "QDL ", "TASK", "QDL_FIXED_TIME", "NO_COLOR", "QDLBANR.CTL",
                           "FLnnnnn.ASC", "FLHnnnnn.BBS", "activity log", "\n  0 ", "\n  1 ",
                           "\n  2 ", "2-255"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  // The board's drives are directories, and a terminal's TERM matters,
  // only where the system has no drive letters of its own (not Windows);
  // the manual is a man page or a text file.
  EXPECT_EQ(help.find("QDL_DRIVE_<X>") != std::string::npos, !kSystemHasDriveLetters);
  EXPECT_EQ(help.find("\n  TERM ") != std::string::npos, !kSystemHasDriveLetters);
  EXPECT_NE(help.find(kSystemHasDriveLetters ? "see QDLBANR.TXT)" : "see qdlbanr(1))"),
            std::string::npos);
  // Plain ASCII, its lines ending as the system's do.
  EXPECT_EQ(SystemLines(help), help);
  for (const char c : help) {
    EXPECT_TRUE(c == '\n' || c == kSystemLineEnd[0] || (c >= 0x20 && c < 0x7F)) << "plain ASCII only: " << int{c};
  }
}

TEST(LongOptionsTest, AFailedOutputGivesItsCode) {
  EXPECT_EQ(Answered({"--help"}, kBrokenPipe).code, kBrokenPipe);
  EXPECT_EQ(Answered({"--version"}, kDiskFull).code, kDiskFull);
}

}  // namespace
}  // namespace qdl
