// The zip's sample board, tried as its README.TXT says: written by
// qdlbanr-sample-board.exe into an empty directory, named by that
// directory's path, then previewed and run on with only QDL set.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "board_builder.h"
#include "run_program.h"

namespace qdl::testing {
namespace {

TEST(SampleBoard, WrittenAndRunOnAsTheReadmeSays) {
  TempDir dir("qdl-sample");
  const std::string root = FullPathForm(dir.path());
  RunOptions make;
  make.program = QDL_SAMPLE_BOARD_BINARY;
  make.args = {root};
  const RunResult made = RunProgram(make);
  ASSERT_EQ(made.exit_code, 0) << made.err;
  EXPECT_NE(made.out.find("  SET QDL=" + root + "\\QDL\r\n"), std::string::npos) << made.out;
  EXPECT_NE(made.out.find("  qdlbanr --preview=" + root + "\\BANNERS.HTM\r\n"), std::string::npos) << made.out;

  RunOptions run;
  run.env = {"QDL=" + root + "\\QDL"};
  run.args = {"--preview=" + root + "\\BANNERS.HTM"};
  const RunResult previewed = RunProgram(run);
  EXPECT_EQ(previewed.exit_code, 0) << previewed.err;
  EXPECT_NE(ReadFile(root + "\\BANNERS.HTM").find("The Lighthouse BBS"), std::string::npos);
  EXPECT_FALSE(Exists(root + "\\FILES\\AREA1\\FL00001.ASC"));

  run.args = {};
  const RunResult r = RunProgram(run);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("\xFE Utilities\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("FLH00004.BBS not found\r\n"), std::string::npos) << r.out;
  EXPECT_NE(ReadFile(root + "\\FILES\\AREA1\\FL00001.ASC").find("PKZ204G.EXE"), std::string::npos);
  EXPECT_EQ(ReadFile(root + "\\FILES\\AREA1\\FL00004.ASC"), "");
  EXPECT_NE(ReadFile(root + "\\LOGS\\QDL1.LOG").find("QDLBANR WIN32 Deactivated"), std::string::npos);
}

// The nightly batch's outputs, night after night: the second night's
// preview page and figures take the places of the first night's, whole,
// nothing left beside them.
TEST(WindowsSampleBoard, ASecondNightsPageAndFiguresReplaceTheFirstNights) {
  TempDir dir("qdl-nights");
  const std::string root = FullPathForm(dir.path());
  RunOptions make;
  make.program = QDL_SAMPLE_BOARD_BINARY;
  make.args = {root};
  ASSERT_EQ(RunProgram(make).exit_code, 0);
  const std::string page = root + "\\BANNERS.HTM";
  const std::string figures = root + "\\FIGURES.JSON";
  std::string first_page, first_figures;
  for (const char* night : {"2011-03-05 04:30:00", "2011-03-06 04:30:00"}) {
    SCOPED_TRACE(night);
    RunOptions run;
    run.env = {"QDL=" + root + "\\QDL", std::string("QDL_FIXED_TIME=") + night};
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--preview=" + page}, std::vector<std::string>{"--stats=" + figures}}) {
      run.args = args;
      const RunResult r = RunProgram(run);
      EXPECT_EQ(r.exit_code, 0) << r.err;
    }
    const std::string day = std::string(night).substr(0, 10);
    EXPECT_NE(ReadFile(page).find(day.substr(8, 2)), std::string::npos);
    EXPECT_NE(ReadFile(figures).find(day), std::string::npos) << ReadFile(figures);
    if (first_page.empty()) {
      first_page = ReadFile(page);
      first_figures = ReadFile(figures);
    } else {
      EXPECT_NE(ReadFile(page), first_page);
      EXPECT_NE(ReadFile(figures), first_figures);
    }
  }
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    static_cast<void>(entry);
    ++entries;
  }
  EXPECT_EQ(entries, 5);  // QDL, FILES, LOGS, the page and the figures
}

}  // namespace
}  // namespace qdl::testing
