#include "failure/failure.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/plain_sink.h"
#include "console/run_console.h"
#include "fake_platform.h"

namespace qdl {
namespace {

// Each program names itself in its reports: qdlview's failed write is
// qdlview's, not qdlbanr's.
TEST(FailureReport, NamesTheProgramThatFailed) {
  FakePlatform fake;
  ScopedPlatform scoped(&fake);
  for (const std::string_view name : {"qdlview", "qdlbanr"}) {
    SetCommandName(name);
    EXPECT_EQ(FailureReportLine(112, "C:\\QDL\\FILES\\AREA1\\FL00001.ASC"),
              std::string(name) +
                  ": failed file operation, error 112 (disk full): "
                  "C:\\QDL\\FILES\\AREA1\\FL00001.ASC\n");
    // The words of the run's figures are the line's, without the command.
    EXPECT_EQ(FailureWords(112, "C:\\QDL\\FILES\\AREA1\\FL00001.ASC"),
              "failed file operation, error 112 (disk full): C:\\QDL\\FILES\\AREA1\\FL00001.ASC");
  }
}

// A board path names the file it stands for on this machine where the two
// differ: in the report of a failed operation, and once more on the
// standard error stream for a report the console gives in the board's own
// words, which stays as it is.
TEST(FailureReport, NamesTheLocalFileOfABoardPath) {
  FakePlatform fake;
  fake.local_names = {{"C:\\QDL\\FILES.QDL", "/srv/bbs/QDL/FILES.QDL"},
                      {"C:\\ODD", "/srv/\x1B[2J"}};
  ScopedPlatform scoped(&fake);
  InitConsole(std::make_unique<PlainLineSink>(LineEnds::kUtf8Lf));  // nothing is held back
  SetCommandName("qdlbanr");
  EXPECT_EQ(FailureReportLine(5, "C:\\QDL\\FILES.QDL"),
            "qdlbanr: failed file operation, error 5 (access denied): C:\\QDL\\FILES.QDL "
            "(/srv/bbs/QDL/FILES.QDL)\n");
  EXPECT_EQ(LocalNameNote("C:\\ODD"), " (/srv/\\x1B[2J)");  // nothing acts on a terminal
  // The names on disk are this machine's bytes: from 0x80 on they are shown
  // as they are (here UTF-8, and a Latin-1 byte), never as the board's
  // code page, never escaped.
  fake.local_names["C:\\B\x9ARO\\QDL"] = "/srv/B\xC3\xBCro/caf\xE9/QDL";
  EXPECT_EQ(FailureReportLine(2, "C:\\B\x9ARO\\QDL"),
            "qdlbanr: failed file operation, error 2 (file not found): C:\\B\xC3\x9CRO\\QDL "
            "(/srv/B\xC3\xBCro/caf\xE9/QDL)\n");
  EXPECT_EQ(LocalNameNote("/srv/bbs/same"), "");
  fake.local_names["standard output"] = "/somewhere/else";
  EXPECT_EQ(LocalNameNote("standard output"), "");  // no path at all
  EXPECT_EQ(LocalNameReport("\xFE C:\\QDL\\FILES.QDL not found", "C:\\QDL\\FILES.QDL"),
            "qdlbanr: C:\\QDL\\FILES.QDL not found (/srv/bbs/QDL/FILES.QDL)\n");
  EXPECT_EQ(LocalNameReport("\xFE /srv/bbs/same not found", "/srv/bbs/same"), "");
}

// A failed file operation ends the run carrying its code and file up to
// whoever reports it, and writes nothing on the way; a code no exit status
// can carry ends it as a general failure.
TEST(FailureReport, AFailedOperationCarriesItsCodeAndFile) {
  FakePlatform fake;
  ScopedPlatform scoped(&fake);
  const struct {
    int code;
    int carried;
  } cases[] = {{100, 100}, {0, 31}, {300, 31}, {-2, 31}};
  for (const auto& c : cases) {
    try {
      FailedFileOperation(c.code, "FLH00002.BBS");
      ADD_FAILURE() << "the run went on";
    } catch (const FileOperationFailure& failure) {
      EXPECT_EQ(failure.Code, c.carried);
      EXPECT_EQ(failure.File, "FLH00002.BBS");
    }
  }
  EXPECT_EQ(fake.error, "");
  EXPECT_EQ(fake.output, "");
}

}  // namespace
}  // namespace qdl
