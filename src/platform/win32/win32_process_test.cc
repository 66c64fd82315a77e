// The process through the Win32 platform: the environment, paths, the
// clock and the machine's answers.
#include <windows.h>

#include <memory>
#include <string>

#include "board_builder.h"
#include "win32_test_support.h"

namespace qdl::win32 {
namespace {

// Sets (or, with nullptr, removes) a variable for the life of a scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    SetEnvironmentVariableA(name, value);
  }
  ~ScopedVariable() { SetEnvironmentVariableA(name_, nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
};

using qdl::testing::FullPathForm;
using Win32Process = Win32Test;

TEST_F(Win32Process, EnvironmentMatchesNamesInEitherCaseAndGivesWholeValues) {
  const std::string longer(300, 'v');
  const ScopedVariable task("QdlTestTask", "7");
  const ScopedVariable wide("QDLTESTWIDE", longer.c_str());
  EXPECT_EQ(std::string(platform_->Environment("QDLTESTTASK")), "7");
  EXPECT_EQ(std::string(platform_->Environment("qdltesttask")), "7");
  EXPECT_EQ(std::string(platform_->Environment("QDLTESTTAS")), "");
  EXPECT_EQ(platform_->Environment("QDLTESTWIDE"), longer);
  EXPECT_EQ(std::string(platform_->Environment("")), "");
  // In the board's code page, 437, whatever the system's ANSI one.
  SetEnvironmentVariableW(L"QDLTESTPATH", L"C:\\B\u00C4D");
  EXPECT_EQ(platform_->Environment("QDLTESTPATH"), "C:\\B\x8E" "D");
  SetEnvironmentVariableW(L"QDLTESTPATH", nullptr);
}

// A report on standard error is UTF-8 inside the program; it leaves in
// the console's code page (without a console, the OEM one: 437 here),
// its line ending CR LF, a character the code page lacks as the stand-in
// 0xA8 (report_text.h).
TEST_F(Win32Process, ErrorsAreWrittenInTheConsolesCodePage) {
  const std::string path = Path("ERR.TXT");
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  HANDLE was = GetStdHandle(STD_ERROR_HANDLE);
  SetStdHandle(STD_ERROR_HANDLE, file);
  platform_->WriteError("qdlbanr: C:\\\xC3\x84RGER.DAT \xE2\x82\xAC\n");
  SetStdHandle(STD_ERROR_HANDLE, was);
  CloseHandle(file);
  const UINT code_page = GetConsoleOutputCP() != 0 ? GetConsoleOutputCP() : GetOEMCP();
  ASSERT_EQ(code_page, 437u);
  EXPECT_EQ(qdl::testing::ReadFile(path), "qdlbanr: C:\\\x8ERGER.DAT \xA8\r\n");
}

TEST_F(Win32Process, TheClockIsFixedOnlyByAValidTime) {
  struct Case {
    const char* fixed;
    bool taken;
  };
  const Case cases[] = {{"2011-03-05 07:08:09", true}, {"2011-02-29 07:08:09", false}, {"soon", false}};
  for (const Case& c : cases) {
    const ScopedVariable fixed("QDL_FIXED_TIME", c.fixed);
    const LocalTime now = MakeSystemPlatform(1, argv_)->Now();
    const bool is_fixed = now.Year == 2011 && now.Month == 3 && now.Day == 5 && now.Hour == 7 &&
                          now.Minute == 8 && now.Second == 9;
    EXPECT_EQ(is_fixed, c.taken) << c.fixed;
    EXPECT_GE(now.Year, 2011);
    EXPECT_GE(now.Month, 1);
  }
}

TEST_F(Win32Process, PathsAndTheMachine) {
  std::string full;
  ASSERT_TRUE(platform_->FullPath(dir_ + "/sub/../X.DAT", &full));
  EXPECT_EQ(std::string(full), dir_ + "\\X.DAT");
  ASSERT_TRUE(platform_->FullPath(dir_ + "\\" + std::string(300, 'x'), &full));
  EXPECT_EQ(full.size(), FullPathForm(dir_).size() + 301);
  const std::string cwd(platform_->CurrentDirectory());
  ASSERT_TRUE(platform_->FullPath("X.DAT", &full));
  EXPECT_EQ(std::string(full), cwd + (cwd.back() == '\\' ? "" : "\\") + "X.DAT");
  const std::string exe(platform_->ExecutablePath());
  EXPECT_NE(exe.find("qdl_tests.exe"), std::string::npos) << exe;
  const std::int64_t free = platform_->FreeSpace();
  EXPECT_GE(free, 0);
  EXPECT_LE(free, 2147483647);
  // Output is a console or not, never a terminal that takes control
  // sequences, and there are no terminal signals to watch.
  EXPECT_FALSE(platform_->OutputIsTerminal());
  EXPECT_EQ(platform_->WatchTerminal("\x1b[", "H"), nullptr);
}

}  // namespace
}  // namespace qdl::win32
