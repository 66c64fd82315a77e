// The process: arguments, environment, directories, free space, the
// clock, pauses and the interrupt keys.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/common/environment.h"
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
// another, an empty one last), in stored order.
std::string Win32Platform::Environment(std::string_view name) {
  char* block = GetEnvironmentStringsA();
  if (block == nullptr) return {};
  std::vector<char*> entries;
  for (char* entry = block; *entry != '\0'; entry += std::char_traits<char>::length(entry) + 1) {
    entries.push_back(entry);
  }
  entries.push_back(nullptr);
  std::string value(LookupEnvironment(entries.data(), name));
  FreeEnvironmentStringsA(block);
  return value;
}

std::string Win32Platform::CurrentDirectory() {
  char buffer[MAX_PATH];
  const DWORD n = GetCurrentDirectoryA(MAX_PATH, buffer);
  if (n == 0 || n >= MAX_PATH) return {};
  return std::string(buffer, n);
}

bool Win32Platform::FullPath(std::string_view path, std::string* full) {
  std::string name;
  if (!SystemName(path, &name) || name.empty()) return false;
  char buffer[MAX_PATH];
  const DWORD n = GetFullPathNameA(name.c_str(), MAX_PATH, buffer, nullptr);
  if (n == 0 || n >= MAX_PATH) return false;
  full->assign(buffer, n);
  return true;
}

std::int64_t Win32Platform::FreeSpace() {
  ULARGE_INTEGER available;
  if (GetDiskFreeSpaceExA(nullptr, &available, nullptr, nullptr) == 0) return -1;
  constexpr std::uint64_t kCap = 2147483647;
  return static_cast<std::int64_t>(available.QuadPart > kCap ? kCap : available.QuadPart);
}

std::string Win32Platform::ExecutablePath() {
  char buffer[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return std::string(buffer, n);
  return argc_ > 0 && argv_[0] != nullptr ? std::string(argv_[0]) : std::string();
}

LocalTime Win32Platform::Now() {
  if (fixed_time_) return fixed_now_;
  SYSTEMTIME local;
  GetLocalTime(&local);
  return ClockReading(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute,
                      local.wSecond);
}

void Win32Platform::Pause(int milliseconds) {
  if (milliseconds > 0) Sleep(static_cast<DWORD>(milliseconds));
}

void Win32Platform::IgnoreInterruptKeys() { SetConsoleCtrlHandler(SwallowInterruptKeys, TRUE); }

}  // namespace qdl::win32
