// A run ended from outside (TerminateProcess, its console window closed,
// the session ended) runs no destructor: the hidden temporary of the
// banner it was writing still goes, marked to go with its handle.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>

#include "board_builder.h"
#include "child_process.h"
#include "platform/errors.h"
#include "platform/system.h"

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

// Run by the test below in a process of its own: begins replacing the
// banner, writes it, says so, and waits to be ended.
TEST(WindowsLeftover, DISABLED_HelperWritesABannerUntilEnded) {
  const std::string banner = win32::testing::ParentVariable("QDL_TEST_BANNER");
  if (banner.empty()) GTEST_SKIP() << "started by ATerminatedRunLeavesNoTemporary";
  char arg0[] = "qdlbanr";
  char* argv[] = {arg0, nullptr};
  const std::unique_ptr<Platform> platform = MakeSystemPlatform(1, argv);
  std::unique_ptr<OsFile> file;
  ASSERT_EQ(platform->Replace(banner, kWriteShared, &file), kOk);
  std::size_t put = 0;
  ASSERT_EQ(file->Write("new", 3, &put), kOk);
  WriteFile(banner + ".READY", "");
  Sleep(60000);
}

TEST(WindowsLeftover, ATerminatedRunLeavesNoTemporary) {
  const TempDir dir("qdl-leftover");
  const std::string banner = dir.path() + "\\FL00001.ASC";
  WriteFile(banner, "old");
  char self[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
  win32::testing::ProcessRequest request;
  request.program = std::string(self, n);
  request.args = {"--gtest_filter=WindowsLeftover.DISABLED_HelperWritesABannerUntilEnded",
                  "--gtest_also_run_disabled_tests"};
  request.env = {"QDL_TEST_BANNER=" + banner,
                 "SystemRoot=" + win32::testing::ParentVariable("SystemRoot"),
                 "PATH=" + win32::testing::ParentVariable("PATH")};
  request.out_path = dir.path() + "\\OUT.TXT";
  request.err_path = dir.path() + "\\ERR.TXT";
  const int pid = win32::testing::StartProcess(request);
  ASSERT_GE(pid, 0);
  for (int waited = 0; waited < 30000 && !Exists(banner + ".READY"); waited += 50) Sleep(50);
  ASSERT_TRUE(Exists(banner + ".READY")) << ReadFile(dir.path() + "\\OUT.TXT");
  EXPECT_EQ(Entries(dir.path()), 5);  // the banner, its temporary, READY, OUT and ERR
  EXPECT_TRUE(win32::testing::WaitProcess(pid, 0).timed_out);  // terminated
  EXPECT_EQ(Entries(dir.path()), 4);
  EXPECT_EQ(ReadFile(banner), "old");
}

}  // namespace
}  // namespace qdl::testing
