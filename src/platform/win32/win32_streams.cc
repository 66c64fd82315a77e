// The standard streams: the console's output and errors.
//
// Output that is a console of at least 80 by 25 (after Win32Console has
// tried to make it so) gets the screen drawn through the console API; a
// smaller console gets plain lines, and a status line while a file is
// waited on (the viewer draws on any console). Output that is not a
// console (a pipe or a file) takes plain lines in code page 437 with CR LF,
// the bytes a Windows console program writes.
#include <windows.h>

#include "platform/errors.h"
#include "platform/plain_sink.h"
#include "platform/surface_sink.h"
#include "platform/win32/win32_file.h"
#include "platform/win32/win32_platform.h"

namespace qdl::win32 {

ConsoleSurface* Win32Platform::CellSurface() {
  if (!console_asked_) {
    console_asked_ = true;
    console_ = Win32Console::Open(GetStdHandle(STD_OUTPUT_HANDLE));
  }
  return console_.get();
}

ConsoleSink& Win32Platform::ConsoleOutput() {
  if (sink_ != nullptr) return *sink_;
  if (CellSurface() == nullptr) {
    sink_ = std::make_unique<PlainLineSink>(LineEnds::kCp437CrLf);
  } else if (ShowsWholeScreen(console_->Columns(), console_->Rows())) {
    sink_ = std::make_unique<SurfaceSink>(*console_);
  } else {
    sink_ = std::make_unique<PlainLineSink>(LineEnds::kCp437CrLf, StatusLine::kBlankedBySpaces,
                                            console_->Columns());
  }
  return *sink_;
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

}  // namespace qdl::win32
