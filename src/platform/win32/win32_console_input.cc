#include "platform/win32/win32_console_input.h"

#include <atomic>

namespace qdl::win32 {

namespace {

// The console input the control handler gives back, while one is taken.
std::atomic<ConsoleInput*> g_taken{nullptr};

// What a console that reports no extended flags has: its defaults.
constexpr DWORD kDefaultExtendedFlags =
    ENABLE_EXTENDED_FLAGS | ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE | ENABLE_AUTO_POSITION;

class ConinCalls final : public ConsoleModeCalls {
 public:
  ConinCalls() = default;
  ~ConinCalls() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  ConinCalls(const ConinCalls&) = delete;
  ConinCalls& operator=(const ConinCalls&) = delete;

  bool GetMode(DWORD* mode) override { return Opened() && GetConsoleMode(handle_, mode) != 0; }
  bool SetMode(DWORD mode) override { return Opened() && SetConsoleMode(handle_, mode) != 0; }
  bool FlushInput() override { return Opened() && FlushConsoleInputBuffer(handle_) != 0; }

 private:
  // The console's input buffer even when standard input is redirected
  // (a batch run with "< NUL"): its mode is the console's.
  bool Opened() {
    if (!asked_) {
      asked_ = true;
      handle_ = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
    }
    return handle_ != INVALID_HANDLE_VALUE;
  }

  bool asked_ = false;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace

std::unique_ptr<ConsoleModeCalls> ConsoleInputCalls() { return std::make_unique<ConinCalls>(); }

ConsoleInput::ConsoleInput(std::unique_ptr<ConsoleModeCalls> calls) : calls_(std::move(calls)) {}

ConsoleInput::~ConsoleInput() {
  GiveBack();
  ConsoleInput* self = this;
  if (g_taken.compare_exchange_strong(self, nullptr)) SetConsoleCtrlHandler(OnControlEvent, FALSE);
}

void ConsoleInput::Take() {
  const std::lock_guard<std::mutex> lock(mutex_);
  TakeLocked();
}

void ConsoleInput::TakeLocked() {
  if (state_ != State::kIdle) return;
  state_ = State::kDone;  // unless the console's mode is changed below
  DWORD mode = 0;
  if (!calls_->GetMode(&mode)) return;
  saved_ = (mode & ENABLE_EXTENDED_FLAGS) != 0 ? mode : mode | kDefaultExtendedFlags;
  current_ = (saved_ | ENABLE_EXTENDED_FLAGS) & ~static_cast<DWORD>(ENABLE_QUICK_EDIT_MODE);
  if (current_ != saved_ && !calls_->SetMode(current_)) return;
  state_ = State::kTaken;
  g_taken = this;
  SetConsoleCtrlHandler(OnControlEvent, TRUE);
}

void ConsoleInput::KeepInterruptKeysAsInput() {
  const std::lock_guard<std::mutex> lock(mutex_);
  TakeLocked();
  if (state_ != State::kTaken || keys_as_input_) return;
  const DWORD mode = current_ & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT);
  if (!calls_->SetMode(mode)) return;
  current_ = mode;
  keys_as_input_ = true;
}

void ConsoleInput::GiveBack() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (state_ != State::kTaken) {
    state_ = State::kDone;
    return;
  }
  state_ = State::kDone;
  if (keys_as_input_) calls_->FlushInput();
  if (current_ != saved_) calls_->SetMode(saved_);
}

// Runs on a thread of its own.
BOOL WINAPI ConsoleInput::OnControlEvent(DWORD) {
  if (ConsoleInput* taken = g_taken.load()) taken->GiveBack();
  return FALSE;
}

}  // namespace qdl::win32
