// The standard streams: the console's shape, output and errors.
//
// Output that is a console of at least 80 by 25 (after Win32Console has
// tried to make it so) gets the screen drawn through the console API;
// a smaller console gets plain lines, and a status line while a file is
// waited on (the viewer draws on any console). Output that is not a console (a pipe or a file) takes plain
// lines in code page 437 with CR LF, the bytes a Windows console program
// writes.
#include <windows.h>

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

void Win32Platform::WriteError(std::string_view bytes) {
  std::size_t put = 0;
  WriteAll(GetStdHandle(STD_ERROR_HANDLE), bytes.data(), bytes.size(), &put, /*append=*/false);
}

// Nothing to restore: no signal ends the process half way through a screen
// (the console's code page goes back by Win32Console).
void Win32Platform::SetRestoreRow(int) {}

}  // namespace qdl::win32
