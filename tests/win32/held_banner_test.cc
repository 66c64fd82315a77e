// A banner that a node holds open while the nightly run replaces it (a
// node showing it to a slow caller, through the C runtime or a DOS
// program, neither of which shares deletion): the run waits for the node
// to let go, as it waits for any file another program holds, and then
// replaces it. A hold that outlasts the wait keeps yesterday's banner and
// is reported as a file that does not open; so is a banner on a network
// share that went away for a moment.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board_builder.h"
#include "child_process.h"
#include "console/plain_sink.h"
#include "console/run_console.h"
#include "failure/failure.h"
#include "host/board_files.h"
#include "platform/errors.h"
#include "platform/win32/win32_calls.h"
#include "run/command_line.h"
#include "run/run_driver.h"
#include "run/run_reporter.h"
#include "run_program.h"
#include "test_env.h"

namespace qdl::testing {
namespace {

// Run by the tests below in a process of its own, as a node showing a
// banner: opens QDL_TEST_HOLD to read it, sharing QDL_TEST_SHARE (never
// its deletion), says so, and holds it for QDL_TEST_HOLD_MS or until it
// is ended.
TEST(WindowsHolder, DISABLED_HelperHoldsAFile) {
  const std::string path = win32::testing::ParentVariable("QDL_TEST_HOLD");
  if (path.empty()) GTEST_SKIP() << "started by the held banners' tests";
  const auto share = static_cast<DWORD>(std::stoul(win32::testing::ParentVariable("QDL_TEST_SHARE")));
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  WriteFile(win32::testing::ParentVariable("QDL_TEST_READY"), "");
  Sleep(static_cast<DWORD>(std::stoul(win32::testing::ParentVariable("QDL_TEST_HOLD_MS"))));
  CloseHandle(held);
}

// The holder program, holding path once it is constructed; ended, if it
// has not let go by itself, when it goes.
class Holder {
 public:
  Holder(const std::string& path, DWORD share, int hold_ms) {
    const std::string ready = dir_.path() + "\\READY";
    pid_ = win32::testing::StartHelperTest(
        "WindowsHolder.DISABLED_HelperHoldsAFile",
        {"QDL_TEST_HOLD=" + path, "QDL_TEST_SHARE=" + std::to_string(share),
         "QDL_TEST_HOLD_MS=" + std::to_string(hold_ms), "QDL_TEST_READY=" + ready},
        dir_.path());
    for (int waited = 0; pid_ >= 0 && waited < 30000 && !Exists(ready); waited += 50) Sleep(50);
    holding_ = Exists(ready);
  }
  ~Holder() {
    if (pid_ >= 0) win32::testing::WaitProcess(pid_, 0);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  bool holding() const { return holding_; }
  std::string output() const { return ReadFile(dir_.path() + "\\OUT.TXT"); }

 private:
  TempDir dir_{"qdl-holder"};
  int pid_ = -1;
  bool holding_ = false;
};

AreaEntry Area(const std::string& name) {
  AreaEntry a;
  a.name = name;
  a.files = std::vector<FileEntry>(2, FileEntry{});
  return a;
}

class WindowsHeldBanner : public HostTest {
 protected:
  WindowsHeldBanner() {
    BoardPlan plan;
    plan.areas = {Area("One"), Area("Two")};
    board_ = WriteBoard(dir_, plan);
    WriteFile(board_.BannerPath(1), "old");
  }

  // The names in the areas' directory (AREA1 holds both): their banners
  // and their file lists, and no temporary of a replacement.
  int AreaEntries() const {
    int n = 0;
    const std::filesystem::path banner(board_.BannerPath(1));
    for (const auto& entry : std::filesystem::directory_iterator(banner.parent_path())) {
      static_cast<void>(entry);
      ++n;
    }
    return n;
  }

  Board board_;
};

// The built program on a board where a node holds area 1's banner for
// longer than a banner was once waited for: the run waits, with nothing
// said in a batch's log, and replaces it once the node lets go.
TEST_F(WindowsHeldBanner, ARunWaitsForTheNodeAndThenReplacesTheBanner) {
  for (const DWORD share : {DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}, DWORD{FILE_SHARE_READ}}) {
    SCOPED_TRACE(share);
    WriteFile(board_.BannerPath(1), "old");
    const Holder holder(board_.BannerPath(1), share, 4000);
    ASSERT_TRUE(holder.holding()) << holder.output();
    RunOptions options;
    options.env = {"QDL=" + dir_ + "/QDL"};
    options.cwd = dir_;
    const RunResult r = RunProgram(options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("\xFE One\r\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\xFE Two\r\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
    EXPECT_GT(ReadFile(board_.BannerPath(1)).size(), 500u);
    EXPECT_EQ(AreaEntries(), 4);
  }
}

// Wrong on a share that is gone for a moment: every open of area 1's
// banner.
int g_network_code = kOk;
int NetworkGone(const wchar_t* name, unsigned long access, unsigned long share,
                unsigned long creation, unsigned long flags, void** handle) {
  if (std::wstring_view(name).ends_with(L"FL00001.ASC")) {
    *handle = nullptr;
    return g_network_code;
  }
  return win32::SystemCalls().create_file(name, access, share, creation, flags, handle);
}

// A whole run in this process, its pauses counted rather than slept:
// a node that never lets go of area 1's banner while the run waits ten
// minutes, and a network share that fails it. Either way the run says so
// as of a file that does not open, keeps yesterday's banner, leaves
// nothing behind and goes on with area 2.
TEST_F(WindowsHeldBanner, AHoldThatOutlastsTheWaitAndALostShareAreReported) {
  struct Case {
    const char* what;
    int network_code;  // 0: a node holds the banner
    int reported;
    int paused_ms;
  } cases[] = {
      {"a node that never lets go", kOk, kAccessDenied, kShareWaitLimitMs},
      {"an unexpected network error", kNetworkError, kNetworkError, 0},
      {"a network name gone", kNetworkNameGone, kNetworkNameGone, 0},
      {"a share that does not answer", kTimedOut, kTimedOut, 0},
  };
  fake_.environment = {"QDL=" + dir_ + "/QDL", "TASK=1"};
  SetCommandName("qdlbanr");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveTree(board_.LogPath(1));
    std::filesystem::remove(board_.BannerPath(2));
    fake_.output.clear();
    fake_.paused_ms = 0;
    std::unique_ptr<Holder> holder;
    if (c.network_code == kOk) {
      holder = std::make_unique<Holder>(board_.BannerPath(1), FILE_SHARE_READ | FILE_SHARE_WRITE, 600000);
      ASSERT_TRUE(holder->holding()) << holder->output();
    }
    g_network_code = c.network_code;
    win32::Win32Calls calls = win32::SystemCalls();
    if (c.network_code != kOk) calls.create_file = NetworkGone;
    int exit_code = -1;
    {
      const win32::ScopedWin32Calls scoped(calls);
      InitConsole(std::make_unique<PlainLineSink>(LineEnds::kUtf8Lf));
      exit_code = ExitCodeOf([&] { RunDriver(ParseCommandLine({}), news_); });
    }
    holder.reset();
    EXPECT_EQ(exit_code, 0) << fake_.error;
    EXPECT_EQ(fake_.paused_ms, c.paused_ms);
    const std::string report = "Error " + std::to_string(c.reported) + " opening ";
    const std::size_t at = Output().find("\xE2\x96\xA0 " + report);
    ASSERT_NE(at, std::string::npos) << Output();
    EXPECT_NE(Output().find("FL00001.ASC\n", at), std::string::npos) << Output();
    EXPECT_EQ(Output().find("\xE2\x96\xA0 One\n"), std::string::npos) << Output();
    EXPECT_NE(Output().find("\xE2\x96\xA0 Two\n"), std::string::npos) << Output();
    EXPECT_NE(ReadFile(board_.LogPath(1)).find("  " + report), std::string::npos);
    EXPECT_EQ(ReadFile(board_.BannerPath(1)), "old");
    EXPECT_GT(ReadFile(board_.BannerPath(2)).size(), 500u);
    EXPECT_EQ(AreaEntries(), 4);
  }
}

// The same hold under a preview: the page's probe waits as the run waits,
// and where the run would keep yesterday's banner and report it, the page
// says so in area 1's part, with the run's own report; the board and the
// log stay as they were.
TEST_F(WindowsHeldBanner, APreviewWaitsAndReportsAHoldAsTheRunDoes) {
  const std::string page = dir_ + "\\TONIGHT.HTM";
  fake_.environment = {"QDL=" + dir_ + "/QDL", "TASK=1"};
  SetCommandName("qdlbanr");
  RemoveTree(board_.LogPath(1));
  const Holder holder(board_.BannerPath(1), FILE_SHARE_READ | FILE_SHARE_WRITE, 600000);
  ASSERT_TRUE(holder.holding()) << holder.output();
  InitConsole(std::make_unique<PlainLineSink>(LineEnds::kUtf8Lf));
  EXPECT_EQ(ExitCodeOf([&] { RunDriver(ParseCommandLine({"--preview=" + page}), news_); }), 0) << fake_.error;
  EXPECT_EQ(fake_.paused_ms, kShareWaitLimitMs);
  EXPECT_NE(Output().find("\xE2\x96\xA0 Error 5 opening "), std::string::npos) << Output();
  EXPECT_EQ(Output().find("\xE2\x96\xA0 One\n"), std::string::npos) << Output();
  EXPECT_NE(Output().find("\xE2\x96\xA0 Two\n"), std::string::npos) << Output();
  EXPECT_FALSE(std::filesystem::exists(board_.LogPath(1)));
  EXPECT_EQ(ReadFile(board_.BannerPath(1)), "old");
  const std::string html = ReadFile(page);
  const std::size_t one = html.find("<section id=\"area-1\">");
  ASSERT_NE(one, std::string::npos) << html;
  const std::string section = html.substr(one, html.find("</section>", one) - one);
  EXPECT_NE(section.find("Error 5 opening"), std::string::npos) << section;
  EXPECT_NE(section.find("Kept: "), std::string::npos) << section;
  EXPECT_NE(section.find("reported as above"), std::string::npos) << section;
  EXPECT_EQ(AreaEntries(), 3);
}

}  // namespace
}  // namespace qdl::testing
