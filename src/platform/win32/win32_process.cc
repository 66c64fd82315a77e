// The process: arguments, environment, directories, free space, the
// clock, pauses and the interrupt keys.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/common/environment.h"
#include "platform/errors.h"
#include "platform/win32/win32_open.h"
#include "platform/win32/win32_platform.h"

namespace qdl::win32 {

namespace {

// Ctrl+C and Ctrl+Break are swallowed; closing the console or ending the
// session still ends the process.
BOOL WINAPI SwallowInterruptKeys(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

}  // namespace

int Win32Platform::ArgumentCount() { return argc_ > 1 ? argc_ - 1 : 0; }

std::string Win32Platform::Argument(int index) {
  if (index < 1 || index >= argc_ || argv_[index] == nullptr) return {};
  return argv_[index];
}

// The environment block as it stands now ("NAME=value" strings one after
// another, an empty one last), in stored order, in code page 437.
std::string Win32Platform::Environment(std::string_view name) {
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return {};
  std::vector<std::string> texts;
  for (wchar_t* entry = block; *entry != L'\0';
       entry += std::char_traits<wchar_t>::length(entry) + 1) {
    texts.push_back(Cp437FromWide(entry));
  }
  FreeEnvironmentStringsW(block);
  std::vector<const char*> entries;
  entries.reserve(texts.size() + 1);
  for (const std::string& text : texts) entries.push_back(text.c_str());
  entries.push_back(nullptr);
  return std::string(LookupEnvironment(entries.data(), name));
}

std::string Win32Platform::CurrentDirectory() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (n == 0) return {};
    if (n < buffer.size()) return Cp437FromWide(std::wstring_view(buffer.data(), n));
    buffer.assign(n, L'\0');
  }
}

bool Win32Platform::FullPath(std::string_view path, std::string* full) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return false;
  std::wstring wide;
  if (FullWidePath(WideFromCp437(path), &wide) != kOk) return false;
  *full = Cp437FromWide(wide);
  return true;
}

std::int64_t Win32Platform::FreeSpace() {
  ULARGE_INTEGER available;
  if (GetDiskFreeSpaceExW(nullptr, &available, nullptr, nullptr) == 0) return -1;
  constexpr std::uint64_t kCap = 2147483647;
  return static_cast<std::int64_t>(available.QuadPart > kCap ? kCap : available.QuadPart);
}

std::string Win32Platform::ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0 || buffer.size() >= 32768) break;
    if (n < buffer.size()) return Cp437FromWide(std::wstring_view(buffer.data(), n));
    buffer.assign(buffer.size() * 2, L'\0');
  }
  return argc_ > 0 && argv_[0] != nullptr ? std::string(argv_[0]) : std::string();
}

LocalTime Win32Platform::Now() {
  if (fixed_time_) return fixed_now_;
  SYSTEMTIME local;
  GetLocalTime(&local);
  return ClockReading(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute,
                      local.wSecond);
}

ClockInstant Win32Platform::Instant() {
  ClockInstant at;
  constexpr std::int64_t kTicksTo1970 = 116444736000000000LL;  // 100 ns ticks from 1601
  SYSTEMTIME utc{}, local{};
  if (fixed_time_) {
    at.Local = fixed_now_;
    local.wYear = static_cast<WORD>(fixed_now_.Year);
    local.wMonth = static_cast<WORD>(fixed_now_.Month);
    local.wDay = static_cast<WORD>(fixed_now_.Day);
    local.wHour = static_cast<WORD>(fixed_now_.Hour);
    local.wMinute = static_cast<WORD>(fixed_now_.Minute);
    local.wSecond = static_cast<WORD>(fixed_now_.Second);
    if (TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) == 0) {
      at.UnixSeconds = CivilSeconds(fixed_now_);
      return at;
    }
  } else {
    GetSystemTime(&utc);
    if (SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) == 0) local = utc;
    at.Local = ClockReading(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond);
    at.Nanoseconds = utc.wMilliseconds * 1000000;
  }
  FILETIME ticks{};
  SystemTimeToFileTime(&utc, &ticks);
  const std::int64_t since_1601 =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(ticks.dwHighDateTime) << 32) | ticks.dwLowDateTime);
  at.UnixSeconds = (since_1601 - kTicksTo1970) / 10000000;
  const LocalTime utc_time = ClockReading(utc.wYear, utc.wMonth, utc.wDay, utc.wHour, utc.wMinute, utc.wSecond);
  at.OffsetMinutes = static_cast<int>((CivilSeconds(at.Local) - CivilSeconds(utc_time)) / 60);
  return at;
}

void Win32Platform::Pause(int milliseconds) {
  if (milliseconds > 0) Sleep(static_cast<DWORD>(milliseconds));
}

// Ctrl+C also reaches every other program on the console as a signal,
// cmd.exe among them, which would ask "Terminate batch job (Y/N)?" after
// the run: from here on it is a key (win32_console_input.h). Ctrl+Break
// is always a signal.
void Win32Platform::IgnoreInterruptKeys() {
  SetConsoleCtrlHandler(SwallowInterruptKeys, TRUE);
  input_.KeepInterruptKeysAsInput();
}

}  // namespace qdl::win32
