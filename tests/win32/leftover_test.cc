// A run ended from outside (TerminateProcess, its console window closed,
// the session ended) runs no destructor: the hidden temporary of the
// banner it was writing still goes, marked to go with its handle, and one
// left in the moment before its move goes with a later run.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board_builder.h"
#include "child_process.h"
#include "platform/errors.h"
#include "platform/system.h"
#include "platform/win32/win32_calls.h"

namespace qdl::testing {
namespace {

int Entries(const std::string& dir) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    static_cast<void>(entry);
    ++n;
  }
  return n;
}

std::string g_ready;  // the helper's sign that it has come where it is ended

// A move that never comes: the process is ended first, between the
// temporary's mark taken off and the move.
int MoveNever(const wchar_t*, const wchar_t*) {
  WriteFile(g_ready, "");
  Sleep(60000);
  return kGeneralFailure;
}

// Run by the test below in a process of its own: begins replacing the
// banner, writes it, says so, and waits to be ended; with QDL_TEST_GAP,
// it first closes it and is ended in the moment before the move.
TEST(WindowsLeftover, DISABLED_HelperWritesABannerUntilEnded) {
  const std::string banner = win32::testing::ParentVariable("QDL_TEST_BANNER");
  if (banner.empty()) GTEST_SKIP() << "started by ATerminatedRunLeavesNoTemporary";
  g_ready = banner + ".READY";
  char arg0[] = "qdlbanr";
  char* argv[] = {arg0, nullptr};
  const std::unique_ptr<Platform> platform = MakeSystemPlatform(1, argv);
  std::unique_ptr<OsFile> file;
  ASSERT_EQ(platform->Replace(banner, kWriteShared, &file), kOk);
  std::size_t put = 0;
  ASSERT_EQ(file->Write("new", 3, &put), kOk);
  if (!win32::testing::ParentVariable("QDL_TEST_GAP").empty()) {
    win32::Win32Calls calls = win32::SystemCalls();
    calls.move = MoveNever;
    const win32::ScopedWin32Calls scoped(calls);
    static_cast<void>(file->Close());
  }
  WriteFile(g_ready, "");
  Sleep(60000);
}

// Ended while it writes, the run leaves nothing. Ended in the one moment
// that the temporary is no longer marked and not yet moved, it leaves it,
// whole and visible: the next replacement in that directory, whoever
// makes it, finds it nobody's and removes it.
TEST(WindowsLeftover, ATerminatedRunLeavesNoTemporary) {
  for (const bool gap : {false, true}) {
    SCOPED_TRACE(gap);
    const TempDir dir("qdl-leftover");
    const std::string banner = dir.path() + "\\FL00001.ASC";
    WriteFile(banner, "old");
    std::vector<std::string> env = {"QDL_TEST_BANNER=" + banner};
    if (gap) env.emplace_back("QDL_TEST_GAP=1");
    const int pid = win32::testing::StartHelperTest(
        "WindowsLeftover.DISABLED_HelperWritesABannerUntilEnded", env, dir.path());
    ASSERT_GE(pid, 0);
    for (int waited = 0; waited < 30000 && !Exists(banner + ".READY"); waited += 50) Sleep(50);
    ASSERT_TRUE(Exists(banner + ".READY")) << ReadFile(dir.path() + "\\OUT.TXT");
    EXPECT_EQ(Entries(dir.path()), 5);  // the banner, its temporary, READY, OUT and ERR
    EXPECT_TRUE(win32::testing::WaitProcess(pid, 0).timed_out);  // terminated
    EXPECT_EQ(Entries(dir.path()), gap ? 5 : 4);
    EXPECT_EQ(ReadFile(banner), "old");

    char arg0[] = "qdlbanr";
    char* argv[] = {arg0, nullptr};
    const std::unique_ptr<Platform> platform = MakeSystemPlatform(1, argv);
    std::unique_ptr<OsFile> file;
    ASSERT_EQ(platform->Replace(banner, kWriteShared, &file), kOk);
    std::size_t put = 0;
    ASSERT_EQ(file->Write("newer", 5, &put), kOk);
    ASSERT_EQ(file->Close(), kOk);
    EXPECT_EQ(Entries(dir.path()), 4);
    EXPECT_EQ(ReadFile(banner), "newer");
  }
}

}  // namespace
}  // namespace qdl::testing
