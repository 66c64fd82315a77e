// The standard streams: the console's shape, output and errors.
//
// Output that is a console of at least 80 by 25 (after Win32Console has
// tried to make it so) gets the screen drawn through the console API;
// a smaller console gets plain lines, and a status line while a file is
// waited on (the viewer draws on any console). Output that is not a console (a pipe or a file) takes plain
// lines in code page 437 with CR LF, the bytes a Windows console program
// writes.
#include <windows.h>

#include <string>

#include "platform/errors.h"
#include "platform/win32/win32_file.h"
#include "platform/win32/win32_platform.h"

namespace qdl::win32 {


ConsoleShape Win32Platform::QueryConsole() {
  ConsoleShape shape;  // 80 by 25, plain lines
  shape.PlainCp437 = true;
  if (console_ == nullptr) console_ = Win32Console::Open(GetStdHandle(STD_OUTPUT_HANDLE));
  if (console_ == nullptr) return shape;
  shape.Interactive = true;
  shape.Columns = console_->Columns();
  shape.Rows = console_->Rows();
  shape.Terminal = ShowsWholeScreen(shape.Columns, shape.Rows);
  shape.Surface = console_.get();
  return shape;
}

int Win32Platform::WriteOutput(std::string_view bytes) {
  std::size_t put = 0;
  const int code = WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), bytes.size(), &put,
                            /*append=*/false);
  // A pipe whose reader has gone: ERROR_NO_DATA while it closes.
  return code == ERROR_NO_DATA ? kBrokenPipe : code;
}

// Reports are UTF-8 inside the program (the board's names in them too,
// from code page 437). A console takes them as Unicode; a file or a pipe
// (a batch file's log) in the console's code page, as cmd's TYPE shows it:
// the OEM one when the process has no console.
void Win32Platform::WriteError(std::string_view bytes) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  std::wstring wide;
  if (!bytes.empty()) {
    const int size = static_cast<int>(bytes.size());
    wide.resize(bytes.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, wide.data(), size);
    wide.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  }
  DWORD mode = 0;
  if (GetConsoleMode(error, &mode) != 0) {
    DWORD written = 0;
    WriteConsoleW(error, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  const UINT code_page = GetConsoleOutputCP() != 0 ? GetConsoleOutputCP() : GetOEMCP();
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(code_page, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) WideCharToMultiByte(code_page, 0, wide.data(), size, out.data(), n, nullptr, nullptr);
  std::size_t put = 0;
  WriteAll(error, out.data(), out.size(), &put, /*append=*/false);
}

// Nothing to restore: no signal ends the process half way through a screen
// (the console's code page goes back by Win32Console).
void Win32Platform::SetRestoreRow(int) {}

}  // namespace qdl::win32
