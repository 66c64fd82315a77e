// The standard streams: the console's shape, output and errors.
//
// Output that is not a console (GetConsoleScreenBufferInfo fails: a pipe or
// a file) takes plain lines in code page 437 with CR LF, the bytes a Windows
// console program writes. A console is written the same way for now; the
// screen through the console API (screen buffer and window, attributes,
// scrolling, output code page 437 restored at exit) is still to come.
#include <windows.h>

#include "platform/errors.h"
#include "platform/win32/win32_file.h"
#include "platform/win32/win32_platform.h"

namespace qdl::win32 {

ConsoleShape Win32Platform::QueryConsole() {
  ConsoleShape shape;  // 80 by 25, plain lines
  shape.PlainCp437 = true;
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

// Nothing to restore: no signal ends the process half way through a screen.
void Win32Platform::SetRestoreRow(int) {}

}  // namespace qdl::win32
