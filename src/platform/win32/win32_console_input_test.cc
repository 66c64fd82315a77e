// The console's input mode while qdlbanr runs, seen through a fake of the
// console-mode calls: headless wine has no console, and no console here
// shows QuickEdit or cmd.exe's "Terminate batch job (Y/N)?".
#include "platform/win32/win32_console_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/win32_platform.h"

namespace qdl::win32 {
namespace {

// Records each call ("get", "set 0x1b7", "flush") in order; GetMode gives
// mode, or fails without a console; a SetMode can be made to fail.
class FakeModeCalls final : public ConsoleModeCalls {
 public:
  FakeModeCalls(std::vector<std::string>* log, bool console, DWORD mode, bool set_fails = false)
      : log_(log), console_(console), mode_(mode), set_fails_(set_fails) {}
  bool GetMode(DWORD* mode) override {
    log_->push_back("get");
    *mode = mode_;
    return console_;
  }
  bool SetMode(DWORD mode) override {
    char text[16];
    std::snprintf(text, sizeof text, "set 0x%lx", static_cast<unsigned long>(mode));
    log_->push_back(text);
    return !set_fails_;
  }
  bool FlushInput() override {
    log_->push_back("flush");
    return true;
  }

 private:
  std::vector<std::string>* log_;
  bool console_;
  DWORD mode_;
  bool set_fails_;
};

using Log = std::vector<std::string>;

// A whole run: the console taken at the start, Ctrl+C kept as a key from
// the step on which it stops having an effect, the mode given back at the
// end; the keys typed meanwhile dropped first.
TEST(ConsoleInputTest, QuickEditOffForTheRunCtrlCAKeyFromItsStepTheModeGivenBack) {
  struct Case {
    const char* what;
    DWORD mode;
    Log calls;
  } cases[] = {
      // cmd.exe's console: extended flags reported, QuickEdit and insert mode on.
      {"QuickEdit on", 0x1F7, {"get", "set 0x1b7", "set 0x1b6", "flush", "set 0x1f7"}},
      {"QuickEdit off already", 0xB7, {"get", "set 0xb6", "flush", "set 0xb7"}},
      // Last set without ENABLE_EXTENDED_FLAGS: the console's defaults
      // (QuickEdit, insert mode, auto position) are assumed and given.
      {"extended flags not reported", 0x07, {"get", "set 0x1a7", "set 0x1a6", "flush", "set 0x1e7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log log;
    {
      ConsoleInput input(std::make_unique<FakeModeCalls>(&log, true, c.mode));
      input.Take();
      input.Take();
      input.KeepInterruptKeysAsInput();
      input.KeepInterruptKeysAsInput();
    }
    EXPECT_EQ(log, c.calls);
  }
}

// A run that ends before the keys are ignored (the help, a configuration
// that cannot be loaded, Ctrl+C then): nothing typed is dropped. The
// control handler (the console closed, the session ended) gives the mode
// back first and lets the event go on; the end then does nothing more,
// and nothing sets the mode again.
TEST(ConsoleInputTest, GivenBackOnceWhicheverComesFirst) {
  Log log;
  {
    ConsoleInput input(std::make_unique<FakeModeCalls>(&log, true, 0x1F7));
    input.Take();
    EXPECT_EQ(ConsoleInput::OnControlEvent(CTRL_CLOSE_EVENT), FALSE);
    input.KeepInterruptKeysAsInput();
    input.GiveBack();
  }
  EXPECT_EQ(log, (Log{"get", "set 0x1b7", "set 0x1f7"}));
}

// Without a console (a process detached from it; wine headless) or when
// the console refuses the mode, nothing is set and nothing given back.
TEST(ConsoleInputTest, NothingWithoutAConsoleOrWhenTheModeIsRefused) {
  Log none;
  Log refused;
  {
    ConsoleInput input(std::make_unique<FakeModeCalls>(&none, false, 0));
    input.KeepInterruptKeysAsInput();
    ConsoleInput other(std::make_unique<FakeModeCalls>(&refused, true, 0x1F7, /*set_fails=*/true));
    other.Take();
    other.KeepInterruptKeysAsInput();
  }
  EXPECT_EQ(none, (Log{"get"}));
  EXPECT_EQ(refused, (Log{"get", "set 0x1b7"}));
}

// The platform takes the console's input for the run, keeps Ctrl+C as a
// key when the interrupt keys are ignored, and gives the mode back when it
// goes, after the output.
TEST(ConsoleInputTest, ThePlatformTakesItForTheRunAndGivesItBackAtItsEnd) {
  Log log;
  char arg0[] = "qdlbanr";
  char* argv[] = {arg0, nullptr};
  {
    Win32Platform platform(1, argv, std::make_unique<FakeModeCalls>(&log, true, 0x1F7));
    EXPECT_EQ(log, Log{});
    platform.TakeConsoleInput();
    EXPECT_EQ(log, (Log{"get", "set 0x1b7"}));
    platform.IgnoreInterruptKeys();
    EXPECT_EQ(log.size(), 3u);
  }
  EXPECT_EQ(log, (Log{"get", "set 0x1b7", "set 0x1b6", "flush", "set 0x1f7"}));
}

}  // namespace
}  // namespace qdl::win32
