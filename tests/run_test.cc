// End-to-end runs of the built program on boards made by the fixture
// builder, the clock fixed at 07:08:09 on 5 March 2011.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "board_builder.h"
#include "console/cp437.h"
#include "run_program.h"

namespace qdl::testing {
namespace {

namespace fs = std::filesystem;

// Plain console lines: code page 437 as UTF-8 and LF, or on Windows the
// bytes as they are and CR LF, as a Windows console program writes them.
#ifdef _WIN32
std::string Shown(std::string_view cp437) { return std::string(cp437); }
constexpr char kLineEnd[] = "\r\n";
#else
std::string Shown(std::string_view cp437) { return Cp437ToUtf8(cp437); }
constexpr char kLineEnd[] = "\n";
#endif

// Every line gets the ending, the last one too, so the results of two calls can be joined with +
// to expect one block of output after another.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += Shown(l) + kLineEnd;
  return out;
}

// Byte FE is the small square of code page 437. Shown turns it into the UTF-8 bytes E2 96 A0
// except on Windows, where it stays as it is.
const std::vector<std::string> kHeader = {
    "\xFE Quendle File Area Banner Creator. WIN32 v2.15g3, Build : 11.01.14",
    "\xFE Writes a statistics banner above the file list of every file area.",
    "\xFE Reads the board's data files only; run it after the file-base tools.",
    "\xFE Use -? OR /? for Help",
};

// The log is compared byte for byte on every platform: these strings carry their own CR LF and do
// not pass through Shown. The opening starts with an empty line, which sets each run's section off
// from what the log already holds.
const char kOpening[] = "\r\n----------  05-Mar-2011\r\n> 07:08:09  QDLBANR WIN32 Activated\r\n";
const char kClosing[] = "> 07:08:09  QDLBANR WIN32 Deactivated\r\n";

class RunTest : public ::testing::Test {
 protected:
  ~RunTest() override { RemoveTree(root_); }

  // Fills board_, which Banner and Log take their paths from, so a test calls this before either
  // of them.
  Board Write(const BoardPlan& plan) { return board_ = WriteBoard(root_, plan); }

  // Adds the board's QDL variable after the test's own entries. RunProgram then supplies PATH and
  // the fixed clock where the test set neither, which is why the expected log times are constant.
  RunResult Run(std::vector<std::string> args = {}, std::vector<std::string> env = {}) {
    RunOptions options;
    options.args = std::move(args);
    options.env = std::move(env);
    options.env.push_back("QDL=" + root_ + "/QDL");
    return RunProgram(options);
  }

  std::string Banner(int area) const { return ReadFile(board_.BannerPath(area)); }
  std::string Log(int node = 1) const { return ReadFile(board_.LogPath(node)); }

  std::string root_ = MakeTempDir("qdl-board");
  Board board_;
};

// Without files the area still gets a header file, an empty one. An area with no header file at
// all needs files.reset() afterwards, as the tests for a missing file do.
AreaEntry Area(const char* name, std::vector<FileEntry> files = {}) {
  AreaEntry a;
  a.name = name;
  a.files = std::move(files);
  return a;
}

std::string GoldenUtilitiesBanner() { return ReadFile(QDL_SOURCE_DIR "/tests/golden/utilities.asc"); }

TEST_F(RunTest, GoldenBannerConsoleAndLog) {
  BoardPlan plan;
  plan.use_alias_names = 1;
  AreaEntry a = Area("Utilities", {FileEntry{"FIRST.ZIP", 600, 7, false, "Ann Smith", "Annie"},
                                  FileEntry{"SECOND.ZIP", 600, 7, false, "Bob", "Bobby"},
                                  FileEntry{"GONE.ZIP", 5000, 2, true, "Cy", "Sy"}});
  a.age_check = 1;
  a.path_flags = 0x04;
  a.message = "Welcome to the utilities\r\nsecond line";
  plan.areas = {a, Area("  Games  ")};
  Write(plan);
  // Text already in the log must still stand in front of the new section, which shows that the run
  // appends.
  WriteFile(board_.LogPath(1), "an earlier line\r\n");

  const RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Banner(1), GoldenUtilitiesBanner());
  // The name was stored as "  Games  "; the console shows it without the blanks around it.
  EXPECT_EQ(r.out, Lines(kHeader) + Lines({"\xFE Utilities", "\xFE Games"}));
  EXPECT_EQ(Log(), std::string("an earlier line\r\n") + kOpening + kClosing);
  // Games: no downloads, no message: nine lines.
  EXPECT_EQ(CrLfLines(Banner(2)).size(), 9u);
}

TEST_F(RunTest, HelpShowsTheHeaderAndHelpAndTouchesNoBanner) {
  BoardPlan plan;
  plan.areas = {Area("One")};
  Write(plan);
  for (const char* arg : {"-?", "/?", "/?x", "-?HELP"}) {
    // A valid -from1 comes first, so this also shows that help wins over a request to process
    // areas.
    const RunResult r = Run({"-from1", arg});
    EXPECT_EQ(r.exit_code, 0) << arg;
    EXPECT_EQ(r.out, Lines(kHeader) + Lines({"", "\xFE Command Line Parameters", "",
                                             "\xFE -FROM<area>        Process from this file area",
                                             "\xFE -TO<area>          Process to this file area",
                                             "\xFE",
                                             "\xFE To Run, Type QDLHEADR [-options] at the command prompt or",
                                             "\xFE add QDLHEADR to your DAILY maintenance batch file.",
                                             "\xFE It is best to run QDLHEADR after QDLTOOL [-Options] in",
                                             "\xFE your DAILY maintenance batch file.", "",
                                             "\xFE End Of Help"}))
        << arg;
  }
  EXPECT_FALSE(Exists(board_.BannerPath(1)));
  // Each help run leaves its opening section and no closing entry.
  EXPECT_EQ(Log(), std::string(kOpening) + kOpening + kOpening + kOpening);
}

TEST_F(RunTest, BannerShapes) {
  BoardPlan plan;
  plan.system_name = std::string(60, 'S');
  AreaEntry empty = Area("Empty");
  empty.message = "   \r\n";
  plan.areas = {
      empty,
      Area("Sizes", {FileEntry{"A", 1023, 0}}),
      Area("Sizes", {FileEntry{"A", 1024, 0}}),
      Area("Sizes", {FileEntry{"A", 1000, 0}, FileEntry{"B", 1047, 0, false}}),
      Area("Popular", {FileEntry{"MAX.ZIP", 100, 65535}}),
      Area("Offline", {FileEntry{"A", 4096, 1, true}, FileEntry{"B", 4096, 0, true}}),
  };
  Write(plan);
  ASSERT_EQ(Run().exit_code, 0);

  // An empty header file, with a message of blanks: 11 lines.
  const std::vector<std::string> e = CrLfLines(Banner(1));
  ASSERT_EQ(e.size(), 11u);
  // The literals are split after \x0B because a hex escape takes in every hex digit that follows:
  // written in one piece, the b, 0, d and 0 would all become part of the escape.
  EXPECT_NE(e[4].find("Total Downloads : \x0B" "b0d0"), std::string::npos);
  EXPECT_NE(e[5].find("0\x0B" "b0fK in \x0B" "b0d0"), std::string::npos);
  // A message of blanks is still drawn, as a row of 76 spaces inside the frame, and accounts for
  // the two lines beyond the usual nine.
  EXPECT_EQ(e[7], " \xB3\x0B" "b4f" + std::string(76, ' ') + "\x0B" "b0b\xB3");
  // A system name over 44 characters is cut at 44.
  EXPECT_NE(e[9].find("\x0B" "b0e" + std::string(44, 'S') + "\x0B" "b0a"), std::string::npos);

  // Sizes are cut to whole K, not rounded: 1023 bytes give 0, 1024 give 1, and 1000 + 1047 = 2047
  // give 1, though that is one byte short of 2K.
  for (const auto& [area, k] : {std::pair{2, "0"}, {3, "1"}, {4, "1"}}) {
    EXPECT_NE(CrLfLines(Banner(area))[5].find(" Area Size : \x0B" "b0d" + std::string(k) + "\x0B" "b0fK"),
              std::string::npos)
        << area;
  }
  const std::vector<std::string> p = CrLfLines(Banner(5));
  ASSERT_EQ(p.size(), 13u);
  // 65535 is the largest unsigned 16-bit count; read as signed it would come out as -1.
  EXPECT_NE(p[4].find("Total Downloads : \x0B" "b0d65535"), std::string::npos);
  EXPECT_NE(p[7].find("MAX.ZIP \x0B" "b09[\x0B" "b0d65535\x0B" "b09]"), std::string::npos);
  const std::vector<std::string> o = CrLfLines(Banner(6));
  // Offline files are left out of the area's size and count and totalled apart: two files of 4096
  // bytes make 8K in 2, while the area itself shows 0K in 0.
  EXPECT_NE(o[5].find(" Area Size : \x0B" "b0d0\x0B" "b0fK in \x0B" "b0d0"), std::string::npos);
  EXPECT_NE(o[5].find("   Offline : \x0B" "b0d8\x0B" "b0fK in \x0B" "b0d2"), std::string::npos);
}

TEST_F(RunTest, ColourSchemeFiles) {
  BoardPlan plan;
  plan.areas = {Area("One")};
  // Only three of the scheme's ten slots are given. The missing ones must stay empty and not fall
  // back to built-in colours.
  plan.colour_scheme = std::string("\x0B" "b01\r\n\x0B" "b02\r\n\x0B" "b03\r\n");
  Write(plan);
  ASSERT_EQ(Run().exit_code, 0);
  const std::vector<std::string> three = CrLfLines(Banner(1));
  EXPECT_EQ(three[0], "\x0B" "b01 \xD5" + std::string(76, '\xCD') + "\xB8");
  // Slots 4 to 10 are empty: the label pieces carry no code.
  EXPECT_EQ(three[1].substr(0, 2), " \xB3");
  EXPECT_EQ(three[1].find("\x0B" "b0f"), std::string::npos);
  EXPECT_NE(three.back().find("\x0B" "b0f"), std::string::npos);  // the credit keeps its own

  // Replaces the scheme on the same board, so the next run rewrites the same banner. The 0x1A in
  // the second line ends the text there, as Ctrl-Z does in DOS text files, and leaves that slot
  // with 0x0B and no colour code.
  WriteFile(board_.SystemFile("QDLBANR.CTL"), "\x0B" "b01\r\n\x0B\x1A" "b02\r\n");
  ASSERT_EQ(Run().exit_code, 0);
  const std::vector<std::string> cut = CrLfLines(Banner(1));
  EXPECT_EQ(cut[0].substr(0, 4), "\x0B" "b01");
  EXPECT_EQ(cut[1].find("\x0B" "b0d"), std::string::npos);  // ValueColour holds 0x0B alone
  // With nothing after the 0x0B, the area number 1 follows it directly.
  EXPECT_NE(cut[1].find(" Area \x0B" "1"), std::string::npos);
}

TEST_F(RunTest, AreaRanges) {
  BoardPlan plan;
  for (int i = 1; i <= 6; ++i) plan.areas.push_back(Area(("Area" + std::to_string(i)).c_str()));
  plan.areas[2].name.clear();  // areas 3 and 4 are not defined
  plan.areas[3].name.clear();
  Write(plan);
  struct Case {
    std::vector<std::string> args;
    std::vector<int> areas;
  };
  // In the third case the first -FROM counts and the second is ignored, and -TO99 stops at the
  // last area, so 2, 5 and 6 remain once the undefined 3 and 4 are passed over. A -TO without a
  // number selects nothing, just as -TO0 does.
  const Case cases[] = {
      {{}, {1, 2, 5, 6}},
      {{"-FROM5", "-TO3"}, {}},
      {{"-from2", "-FROM9", "-TO99"}, {2, 5, 6}},
      {{"-FROM7"}, {}},
      {{"-TO0"}, {}},
      {{"-TOx"}, {}},
      {{"-to5"}, {1, 2, 5}},
  };
  for (const Case& c : cases) {
    // Banners from the case before would make the Exists checks below pass wrongly. Removing one
    // that is not there is no error for fs::remove.
    for (int i = 1; i <= 6; ++i) fs::remove(board_.BannerPath(i));
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> shown = kHeader;
    for (const int area : c.areas) shown.push_back("\xFE Area" + std::to_string(area));
    EXPECT_EQ(r.out, Lines(shown));
    for (int i = 1; i <= 6; ++i) {
      const bool wanted = std::find(c.areas.begin(), c.areas.end(), i) != c.areas.end();
      EXPECT_EQ(Exists(board_.BannerPath(i)), wanted) << "area " << i;
    }
  }
  // A first area of 0 or below fails the positioning before any banner.
  for (const char* from : {"-FROM0", "-FROM-2", "-FROMx", "-FROM"}) {
    for (int i = 1; i <= 6; ++i) fs::remove(board_.BannerPath(i));
    const RunResult r = Run({from});
    EXPECT_EQ(r.exit_code, 131) << from;
    EXPECT_NE(r.err.find("FILES.QDL"), std::string::npos) << r.err;
    EXPECT_FALSE(Exists(board_.BannerPath(1)));
  }
}

TEST_F(RunTest, AreasWithoutDirectoryOrHeaderFile) {
  BoardPlan plan;
  for (int i = 1; i <= 3; ++i) plan.areas.push_back(Area(("Area" + std::to_string(i)).c_str()));
  plan.areas[1].files.reset();  // area 2 has no header file
  for (int i = 0; i < 120; ++i) plan.areas.push_back(AreaEntry{});  // up to area 123
  plan.areas.push_back(Area("Far"));                                // area 124, in AREA2
  Write(plan);
  // Area 124 now has no directory. It is passed over in silence, with neither a console line nor a
  // log entry for "Far", and the exit code stays 0.
  fs::remove_all(board_.files_dir + "AREA2");
  const RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0);
  const std::string root_upper = Upper(root_);
  // The expected name is spelled as the program reports it: the board's root in upper case and
  // backslashes below FILES.
  const std::string header = root_upper + "/FILES\\AREA1\\FLH00002.BBS";
  EXPECT_EQ(r.out, Lines(kHeader) + Lines({"\xFE Area1", "\xFE Area2", "\xFE " + header + " not found",
                                           "\xFE Area3"}));
  EXPECT_EQ(Banner(2), "");
  EXPECT_EQ(CrLfLines(Banner(3)).size(), 9u);
  EXPECT_EQ(Log(), std::string(kOpening) + "> 07:08:09  File " + header + " not found.\r\n" + kClosing);
}

TEST_F(RunTest, MissingAreaListEndsWithExitCodeOneAfterTheClosingEntry) {
  BoardPlan plan;
  plan.areas = {Area("One")};
  Write(plan);
  fs::remove(board_.SystemFile("FILES.QDL"));
  const RunResult r = Run();
  EXPECT_EQ(r.exit_code, 1);
  const std::string root_upper = Upper(root_);
  const std::string name = FullPathForm(root_upper + "/QDL\\FILES.QDL");
  EXPECT_EQ(r.out, Lines(kHeader) + Lines({"\xFE " + name + " not found", "\xFE Exiting at Errorlevel 1"}));
  // The closing entry is expected even though the run fails, unlike the run that a partial record
  // ends, which leaves the opening alone.
  EXPECT_EQ(Log(), std::string(kOpening) + "> 07:08:09  File " + name + " not found.\r\n" + kClosing);
}

TEST_F(RunTest, APartialHeaderRecordEndsTheRunAndKeepsEarlierBanners) {
  BoardPlan plan;
  plan.areas = {Area("One", {FileEntry{"A", 1, 1}}), Area("Two", {FileEntry{"B", 1, 1}}), Area("Three")};
  Write(plan);
  // Seven stray bytes after the whole record leave a last record that cannot be read in full. That
  // ends the run, whereas a missing header file only costs its own area.
  AppendFile(board_.HeaderPath(2), "partial");
  WriteFile(board_.BannerPath(2), "yesterday's banner\r\n");
  const RunResult r = Run();
  EXPECT_EQ(r.exit_code, 100);
  EXPECT_NE(r.err.find("error 100"), std::string::npos);
  EXPECT_NE(r.err.find("FLH00002.BBS"), std::string::npos);
  EXPECT_EQ(CrLfLines(Banner(1)).size(), 13u);
  // The banner being written when the run ended is the old one, whole.
  EXPECT_EQ(Banner(2), "yesterday's banner\r\n");
  EXPECT_FALSE(Exists(board_.BannerPath(3)));
  EXPECT_EQ(Log(), kOpening);  // no closing entry
}

TEST_F(RunTest, ConfigurationFailuresShowOnlyTheirLines) {
  // Built by hand because the fixture's Run would point QDL at the board's place. Here it names a
  // directory that does not exist, and the expected output lacks even the header lines.
  RunOptions options;
  options.env = {"QDL=" + root_ + "/nowhere"};
  options.cwd = root_;
  const RunResult r = RunProgram(options);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, Lines({"\xFE System Path Invalid.", "\xFE Please Change QDL Environment Variable."}));
}

TEST_F(RunTest, ALowerCaseBoardReachedThroughUpperCaseNames) {
  BoardPlan plan;
  // The board's files have lower-case names while the program works with upper-case ones, as the
  // reported paths in the tests above show, so each file has to be found regardless of case.
  plan.lower_case = true;
  plan.areas = {Area("Lower", {FileEntry{"A.ZIP", 2048, 3}})};
  plan.areas[0].message = "hi";
  Write(plan);
  // TASK sets the node number, so the entries are expected in node 3's log.
  const RunResult r = Run({}, {"TASK=3"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  // Nine basic lines, four for the downloads and two for the message make 15.
  EXPECT_EQ(CrLfLines(Banner(1)).size(), 15u);
  EXPECT_EQ(Log(3), std::string(kOpening) + kClosing);
}

}  // namespace
}  // namespace qdl::testing
