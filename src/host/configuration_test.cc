#include "host/configuration.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "host/file_exists.h"
#include "host/host_state.h"
#include "platform/errors.h"
#include "test_env.h"
#include "text/params.h"

namespace qdl {
namespace {

using testing::FullPathForm;
using testing::Upper;
using testing::WriteFile;

class ConfigurationTest : public testing::HostTest {
 protected:
  // A board whose system directory is <dir>/bbs, on disk in lower case.
  void SetUp() override {
    // Ends with a slash, so file names are simply appended.
    system_ = dir_ + "/bbs/";
    std::filesystem::create_directories(system_);
    WriteFile(system_ + "config.qdl", testing::SystemConfigBytes("D:\\FILES\\", "C:\\LOG"));
    WriteFile(system_ + "constant.qdl", testing::SystemConstantsBytes("Board", 1));
    // BBS here against bbs on disk: the files are found only if the lookup ignores case.
    fake_.environment = {"QDL=" + dir_ + "/BBS"};
  }

  int Load() { return ExitCodeOf([&] { LoadConfiguration(node_argument_, reports_); }); }

  std::string system_;
  std::string node_argument_;  // the rest of -N
};

TEST_F(ConfigurationTest, FindsTheBoardWhateverTheCaseOnDisk) {
  // Asserted, since after a refusal Host() would still show whatever was installed before.
  ASSERT_EQ(Load(), -1) << Output();
  EXPECT_TRUE(fake_.interrupts_ignored);
  // The part taken from QDL is upper-cased.
  EXPECT_EQ(std::string(Host().SystemPath), FullPathForm(Upper(dir_) + "/BBS\\"));
  // Neither TASK nor -N is given, so the default stands.
  EXPECT_EQ(Host().NodeNumber, 1);
  EXPECT_EQ(Host().Config.FileBasePath, "D:\\FILES\\");
  EXPECT_EQ(Host().Config.LogPath, "C:\\LOG");
  EXPECT_EQ(Host().Constants.SystemName, "Board");
  EXPECT_EQ(Host().Constants.UseAliasNames, 1);
}

TEST_F(ConfigurationTest, SystemPathFromQdlOrTheCurrentDirectory) {
  const std::string cwd = std::filesystem::current_path().string();
  // Relative QDL values are expanded from here, and an absent QDL means this directory.
  std::filesystem::current_path(dir_);
  // The current directory a board's system directory too.
  WriteFile(dir_ + "/config.qdl", testing::SystemConfigBytes("D:\\FILES\\", "C:\\LOG"));
  WriteFile(dir_ + "/constant.qdl", testing::SystemConstantsBytes("Board", 1));
  struct Case {
    std::vector<std::string> env;
    std::string expected;
  };
  // The first case also writes the variable's name in lower case and leaves blanks after the
  // value; neither changes the path. In the second the closing backslash is already there and is
  // not doubled.
  const Case cases[] = {
      {{"qdl=" + dir_ + "/bbs  "}, FullPathForm(Upper(dir_) + "/BBS\\")},
      {{"QDL=" + dir_ + "/bbs\\"}, FullPathForm(Upper(dir_) + "/BBS\\")},
      // A relative path: only the part taken from QDL is upper-cased.
      {{"QDL=bbs"}, FullPathForm(dir_ + "/BBS\\")},
      {{"QDL=./x/../bbs\\"}, FullPathForm(dir_ + "/BBS\\")},
      // No QDL, or an empty one: the current directory.
      {{}, Upper(dir_) + "\\"},
      {{"QDL="}, Upper(dir_) + "\\"},
  };
  for (const Case& c : cases) {
    fake_.environment = c.env;
    ASSERT_EQ(Load(), -1) << Output();
    EXPECT_EQ(std::string(Host().SystemPath), c.expected) << (c.env.empty() ? "" : c.env[0]);
  }
  std::filesystem::current_path(cwd);
}

TEST_F(ConfigurationTest, NodeNumberFromTaskAndMinusN) {
  struct Case {
    const char* task;  // nullptr: no TASK
    const char* arg;   // nullptr: no argument
    int node;
  };
  const Case cases[] = {
      {"7", nullptr, 7},     {"0", nullptr, 1},      {"251", nullptr, 250}, {"255", nullptr, 250},
      {"256", nullptr, 1},   {"300", nullptr, 44},   {"-1", nullptr, 250},  {"$0A", nullptr, 10},
      {"abc", nullptr, 1},   {"7 ", nullptr, 1},     {" 7", nullptr, 7},    {"", nullptr, 1},
      {"9", "-N7", 7},       {"9", "-n7", 7},        {nullptr, "-N251", 251},
      {nullptr, "-N255", 255}, {nullptr, "-N256", 1}, {nullptr, "-N300", 44}, {"9", "-N0", 1},
      {"9", "-Nx", 1},       {"9", "-N", 9},
  };
  for (const Case& c : cases) {
    fake_.environment = {"QDL=" + dir_ + "/bbs"};
    if (c.task != nullptr) fake_.environment.push_back(std::string("TASK=") + c.task);
    // The rest of the argument after -N, as the command line gives it.
    node_argument_ = c.arg != nullptr ? std::string(ParamValue(BoardKeys{{Text(c.arg)}}, "-N")) : "";
    ASSERT_EQ(Load(), -1);
    EXPECT_EQ(Host().NodeNumber, c.node) << (c.task ? c.task : "-") << " " << (c.arg ? c.arg : "-");
  }
}

// The candidates are created from the least preferred to the most, so each new file must win over
// those already there.
TEST_F(ConfigurationTest, ConfigurationFileChoice) {
  const std::string cwd = std::filesystem::current_path().string();
  const std::string here = dir_ + "/here";
  std::filesystem::create_directories(here);
  std::filesystem::current_path(here);
  fake_.environment = {"QDL=" + dir_ + "/bbs", "TASK=3"};
  // Run for the expanded system path, which the expected names below start with.
  Load();
  const std::string sys(Host().SystemPath);
  ASSERT_EQ(Host().NodeNumber, 3);

  const auto chosen = [&] { return std::string(ConfigFileName(sys, 3, "CONFIG")); };
  EXPECT_EQ(chosen(), sys + "CONFIG.QDL");
  // One byte will do: ConfigFileName asks only whether the file exists and does not read it.
  WriteFile(here + "/CONFIG.QDL", "x");
  EXPECT_EQ(chosen(), "CONFIG.QDL");
  WriteFile(system_ + "config.3", "x");
  EXPECT_EQ(chosen(), sys + "CONFIG.3");
  std::filesystem::current_path(cwd);
}

TEST_F(ConfigurationTest, EachFailureWithItsLinesAndExitCode) {
  // Too little free space.
  fake_.free_space = 262143;
  EXPECT_EQ(Load(), 1);
  EXPECT_EQ(Output(),
            "\xE2\x96\xA0 Sorry, at least 256K of free disk space is needed to run "
            "/usr/local/bin/qdlbanr\n");
  // The space check comes before the keys are switched off, so this refusal leaves them working.
  EXPECT_FALSE(fake_.interrupts_ignored);
  // A failing query does not stop the run; 256K exactly is enough.
  for (const std::int64_t space : {std::int64_t{-1}, std::int64_t{262144}}) {
    fake_.free_space = space;
    EXPECT_EQ(Load(), -1);
  }

  const std::string cwd = std::filesystem::current_path().string();
  std::filesystem::current_path(dir_);
  // A system directory that does not exist; a refused load installs
  // nothing of what it found.
  HostSettings before;
  // A path that no load in this test produces; finding it after the refusal shows that the old
  // settings were kept.
  before.SystemPath = "C:\\BEFORE\\";
  InstallHost(before);
  // Cleared before each load whose lines are compared, as the loads before it may have left
  // output.
  fake_.output.clear();
  fake_.environment = {"QDL=" + dir_ + "/nowhere"};
  EXPECT_EQ(Load(), 1);
  EXPECT_EQ(Output(),
            "\xE2\x96\xA0 System Path Invalid.\n"
            "\xE2\x96\xA0 Please Change QDL Environment Variable.\n");
  EXPECT_EQ(std::string(Host().SystemPath), "C:\\BEFORE\\");
  // The same with a CONFIG.QDL in the current directory: it is chosen, and
  // the constants are missing.
  WriteFile(dir_ + "/CONFIG.QDL", testing::SystemConfigBytes("x", "y"));
  fake_.output.clear();
  EXPECT_EQ(Load(), 1);
  EXPECT_EQ(Output(),
            "\xE2\x96\xA0 CONSTANT.QDL not found\n\xE2\x96\xA0 Use QDLSET.EXE to Create it\n");
  std::filesystem::remove(dir_ + "/CONFIG.QDL");
  std::filesystem::current_path(cwd);

  // An existing directory without the configuration.
  std::filesystem::remove(system_ + "config.qdl");
  fake_.output.clear();
  fake_.environment = {"QDL=" + dir_ + "/bbs"};
  // The directory exists this time, so the search error is not kPathNotFound and the lines name
  // the file instead of the path.
  EXPECT_EQ(Load(), 1);
  EXPECT_EQ(Output(),
            "\xE2\x96\xA0 CONFIG.QDL not found\n\xE2\x96\xA0 Use QDLSET.EXE to Create it\n");
}

TEST_F(ConfigurationTest, ShortRecordsEndTheRunWithCode100) {
  // The constants are read first, so their short file ends the run although the configuration is
  // whole.
  WriteFile(system_ + "constant.qdl", std::string(1609, 'c'));
  EXPECT_EQ(Load(), kRecordNotWhole);
  EXPECT_NE(fake_.error.find("error 100"), std::string::npos) << fake_.error;
  // Bytes after the first record are ignored: the constants now pass and the run gets as far as
  // the short configuration.
  WriteFile(system_ + "constant.qdl", testing::SystemConstantsBytes("Board", 0) + "more");
  WriteFile(system_ + "config.qdl", std::string(6143, 'c'));
  EXPECT_EQ(Load(), kRecordNotWhole);
  // A directory in place of the file: refused at once with code 5.
  std::filesystem::remove(system_ + "config.qdl");
  // The name still passes the existence test, so it is the open that fails.
  std::filesystem::create_directory(system_ + "config.qdl");
  EXPECT_EQ(Load(), kAccessDenied);
  // Only a share mode's refusal is waited on, so code 5 ends the run without a pause.
  EXPECT_EQ(fake_.paused_ms, 0);
}

}  // namespace
}  // namespace qdl
