// The console's input mode while qdlbanr runs. The mode belongs to the
// console's input buffer (CONIN$), which every program on the console
// shares, cmd.exe running the batch file among them:
//   - QuickEdit is off for the run: with it on, one click in the window
//     starts a selection, and every write to the console waits until the
//     selection ends, the activity log held meanwhile;
//   - from the step on which Ctrl+C and Ctrl+Break stop having an effect,
//     ENABLE_PROCESSED_INPUT is off too: Ctrl+C then arrives as a key, no
//     program on the console gets it as a signal, and cmd.exe does not ask
//     "Terminate batch job (Y/N)?" when the run ends. What was typed
//     meanwhile is dropped at the end, so that cmd.exe does not read it.
// The console gets its mode back at the end of the run, however it ends:
// from the platform's end (a normal end, a failure), and from a control
// handler when the console is closed, the session ends or Ctrl+C ends the
// run before the interrupt keys are ignored.
//
// QuickEdit and insert mode are "extended flags": the console reports
// them (with ENABLE_EXTENDED_FLAGS) only when the last program that set
// its mode gave them too, and a mode set without ENABLE_EXTENDED_FLAGS
// leaves them as they are. A mode read without them is taken to have the
// console's defaults (QuickEdit, insert mode and auto position on), and
// every mode set here gives them.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>

namespace qdl::win32 {

// The calls on the console's input mode: the seam through which the
// tests see what is set, in order. Each returns false when it fails.
class ConsoleModeCalls {
 public:
  virtual ~ConsoleModeCalls() = default;
  virtual bool GetMode(DWORD* mode) = 0;
  virtual bool SetMode(DWORD mode) = 0;
  virtual bool FlushInput() = 0;
};

// The calls on CONIN$ of this process's console, opened on first use;
// without a console each fails.
std::unique_ptr<ConsoleModeCalls> ConsoleInputCalls();

class ConsoleInput {
 public:
  explicit ConsoleInput(std::unique_ptr<ConsoleModeCalls> calls);
  ~ConsoleInput();  // gives the mode back
  ConsoleInput(const ConsoleInput&) = delete;
  ConsoleInput& operator=(const ConsoleInput&) = delete;

  // QuickEdit off, the mode the console had kept. Once; nothing without a
  // console.
  void Take();
  // Ctrl+C as a key from here on (takes the console first if not yet).
  void KeepInterruptKeysAsInput();
  // The typed keys dropped when Ctrl+C was kept as a key, and the mode the
  // console had set again. Once, from whichever thread comes first; then
  // nothing here changes the mode again.
  void GiveBack();

  // The control handler: gives the mode of the console taken back and
  // lets the event go on to the next handler (FALSE).
  static BOOL WINAPI OnControlEvent(DWORD event);

 private:
  enum class State { kIdle, kTaken, kDone };

  void TakeLocked();

  std::mutex mutex_;
  std::unique_ptr<ConsoleModeCalls> calls_;
  State state_ = State::kIdle;
  DWORD saved_ = 0;    // what goes back
  DWORD current_ = 0;  // what is set
  bool keys_as_input_ = false;
};

}  // namespace qdl::win32
