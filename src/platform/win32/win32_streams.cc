// The standard streams: the console that output is, its writes and
// errors.
//
// The console is drawn on through the console API (win32_console.h); what
// goes into a pipe or a file is the bytes the console's sinks write, code
// page 437 with CR LF as a Windows console program writes them.
#include <windows.h>

#include <string>

#include "platform/errors.h"
#include "platform/system.h"
#include "platform/win32/report_text.h"
#include "platform/win32/win32_file.h"
#include "platform/win32/win32_platform.h"

namespace qdl::win32 {

namespace {

bool Missing(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return true;
  SetLastError(NO_ERROR);
  return GetFileType(handle) == FILE_TYPE_UNKNOWN && GetLastError() == ERROR_INVALID_HANDLE;
}

}  // namespace

// A process started detached (a scheduler's, a service wrapper's) may have
// no standard handles at all: each missing one is NUL, so that the run
// writes its lines nowhere and goes to its end, as it does on Linux.
void Win32Platform::OpenMissingStandardStreams() {
  for (const DWORD stream : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    if (!Missing(GetStdHandle(stream))) continue;
    HANDLE null = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (null != INVALID_HANDLE_VALUE && SetStdHandle(stream, null) == 0) CloseHandle(null);
  }
}

ConsoleSurface* Win32Platform::CellSurface() {
  if (!console_asked_) {
    console_asked_ = true;
    console_ = Win32Console::Open(GetStdHandle(STD_OUTPUT_HANDLE));
  }
  return console_.get();
}

void Win32Platform::TakeConsoleInput() { input_.Take(); }

int Win32Platform::WriteOutput(std::string_view bytes) {
  std::size_t put = 0;
  const int code = WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), bytes.size(), &put,
                            /*append=*/false);
  // A pipe whose reader has gone: ERROR_NO_DATA while it closes.
  return code == ERROR_NO_DATA ? kBrokenPipe : code;
}

// Reports are UTF-8 inside the program (the board's names in them too,
// from code page 437), their lines ending LF. Here they end CR LF, as a
// Windows console program's do. A console takes them as Unicode; a file
// or a pipe (a batch file's log) in the console's code page, as cmd's TYPE
// shows it, the OEM one when the process has no console, and never with a
// control byte (report_text.h).
void Win32Platform::WriteError(std::string_view bytes) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  const std::string lines = SystemLines(bytes);
  DWORD mode = 0;
  if (GetConsoleMode(error, &mode) != 0) {
    std::wstring wide;
    if (!lines.empty()) {
      const int size = static_cast<int>(lines.size());
      wide.resize(lines.size());
      const int n = MultiByteToWideChar(CP_UTF8, 0, lines.data(), size, wide.data(), size);
      wide.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    DWORD written = 0;
    WriteConsoleW(error, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  const UINT code_page = GetConsoleOutputCP() != 0 ? GetConsoleOutputCP() : GetOEMCP();
  const std::string out = ReportInCodePage(lines, code_page);
  std::size_t put = 0;
  WriteAll(error, out.data(), out.size(), &put, /*append=*/false);
}

}  // namespace qdl::win32
