// What to change after a failure of the run's setup: each hint's lines,
// with the files that board paths stand for on this machine.
#include "host/setup_hints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "platform/system.h"

namespace qdl {
namespace {

// Gives each test a fake system with QDL set, a known current directory and local names for the
// board's paths. fake_ is declared before scoped_, which holds its address, so it is built first
// and destroyed last.
class SetupHintsTest : public ::testing::Test {
 protected:
  SetupHintsTest() {
    fake_.current_directory = "/home/op";
    fake_.environment = {"QDL=C:\\QDL"};
    // The keys must be spelt as the hints form them: directories keep their trailing backslash,
    // and CONFIG.3 belongs to the node number 3 that the tests pass.
    fake_.local_names = {{"C:\\QDL\\CONFIG.3", "/srv/bbs/QDL/CONFIG.3"},
                         {"C:\\QDL\\CONFIG.QDL", "/srv/bbs/QDL/CONFIG.QDL"},
                         {"C:\\QDL\\", "/srv/bbs/QDL/"},
                         {"C:\\QDL\\CONSTANT.QDL", "/srv/bbs/QDL/CONSTANT.QDL"},
                         {"C:\\LOGS\\", "/srv/bbs/LOGS/"}};
  }
  FakePlatform fake_;
  ScopedPlatform scoped_{&fake_};
};

// These four lines come first whatever the cause is; only the line after them depends on it.
const std::vector<std::string> kSearched = {
    "qdlbanr: the configuration was looked for, in this order, as\n",
    "qdlbanr:   C:\\QDL\\CONFIG.3 (/srv/bbs/QDL/CONFIG.3), the node's, in the system directory\n",
    "qdlbanr:   CONFIG.QDL in the current directory, /home/op\n",
    "qdlbanr:   C:\\QDL\\CONFIG.QDL (/srv/bbs/QDL/CONFIG.QDL), in the system directory\n",
};

// The line for a drive that stands for nothing: on Windows one that does
// not exist for the run.
std::string DriveLine(char drive) {
  const std::string d(1, drive);
  if (kSystemHasDriveLetters) {
    return "qdlbanr: the board's drive " + d + ": does not exist for this run (a drive mapped with NET USE or "
           "Explorer exists only in the logon that mapped it, not for a task that runs whether the user is logged "
           "on or not): give the board's paths as UNC paths, \\\\server\\share\\..., or map the drive with "
           "NET USE in the batch file before the run\n";
  }
  // The letter appears as given, so callers pass it in upper case.
  return "qdlbanr: the board's drive " + d + ": stands for no directory of this system: set QDL_DRIVE_" + d +
         " to the directory that is its " + d + ":\\, e.g. QDL_DRIVE_" + d + "=/srv/bbs\n";
}

// Works on a copy, so the shared lines stay as they are for the next comparison.
std::vector<std::string> Searched(const std::string& last) {
  std::vector<std::string> lines = kSearched;
  lines.push_back(last);
  return lines;
}

TEST_F(SetupHintsTest, TheConfigurationsPlacesInOrderAndWhatToChange) {
  // The directory exists and the fixture has set QDL, which leaves the general advice.
  EXPECT_EQ(ConfigurationHints("C:\\QDL\\", 3, false),
            Searched("qdlbanr: set QDL to the board's system directory, the one that holds CONFIG.QDL\n"));
  // No drive is unmapped yet, so the directory itself is named as missing.
  EXPECT_EQ(ConfigurationHints("C:\\QDL\\", 3, true),
            Searched("qdlbanr: the system directory C:\\QDL\\ (/srv/bbs/QDL/) does not exist: set QDL to the "
                     "board's system directory, the one that holds CONFIG.QDL\n"));
  // The most likely first mistake: the board's drive is not mapped.
  fake_.unmapped_drives = "C";
  // The same arguments as before; only the drive's mapping has changed, and its line now replaces
  // the one about the directory.
  EXPECT_EQ(ConfigurationHints("C:\\QDL\\", 3, true), Searched(DriveLine('C')));
  // No board at all: QDL unset, the current directory taken.
  fake_.environment.clear();
  // Drive C is still unmapped here, but with path_invalid false the drive is not looked at and the
  // unset QDL decides the last line.
  EXPECT_EQ(ConfigurationHints("C:\\QDL\\", 3, false).back(),
            "qdlbanr: QDL is not set, so the system directory is the current one: set QDL to the board's system "
            "directory, the one that holds CONFIG.QDL\n");
}

TEST_F(SetupHintsTest, TheConstantsAndTheLogPath) {
  const std::string looked = "qdlbanr: CONSTANT.QDL was looked for as C:\\QDL\\CONSTANT.QDL "
                             "(/srv/bbs/QDL/CONSTANT.QDL), in the system directory\n";
  EXPECT_EQ(ConstantsHints("C:\\QDL\\CONSTANT.QDL", false), std::vector<std::string>{looked});
  // Only the number is checked: the second line comes from the same helper whose wording the
  // configuration test compares in full.
  EXPECT_EQ(ConstantsHints("C:\\QDL\\CONSTANT.QDL", true).size(), 2u);

  // The line names the directory and leaves out QDL1.LOG, because the missing directory is what
  // has to be made.
  EXPECT_EQ(LogPathHints("C:\\LOGS\\QDL1.LOG"),
            std::vector<std::string>{"qdlbanr: the log's directory C:\\LOGS\\ (/srv/bbs/LOGS/) does not exist: make "
                                     "it, or set another log path in the configuration with QDLSET.EXE\n"});
  EXPECT_EQ(LogPathHints(""), std::vector<std::string>{
                                  "qdlbanr: the configuration names no log path: set one with QDLSET.EXE\n"});
  // C stays mapped, so the line can only come from the drive of the path passed next.
  fake_.unmapped_drives = "D";
  // The lower-case "d:" must come out as D, in the text and in the variable's name alike, and the
  // drive's line stands alone without one about the directory.
  EXPECT_EQ(LogPathHints("d:\\logs\\QDL1.LOG"), std::vector<std::string>{DriveLine('D')});
}

}  // namespace
}  // namespace qdl
