// The Windows console as the program's screen (console/surface_sink.h
// draws the console model on it), through the console API:
// cells with their attributes (WriteConsoleOutputA), rectangles filled
// (FillConsoleOutput*) and scrolled (ScrollConsoleScreenBufferA), the
// cursor set. The screen is drawn from the top left of the console's
// window. Or the viewer's lines, one after another, the console's own
// line end (WriteConsoleA) scrolling its screen buffer. The console's
// size is never changed: a window smaller than 80 by 25 gets plain lines
// (console/console_output.h).
//
// While the program has the console its output code page is 437, so that
// every byte shows the board's glyph. The code page and the colours the
// console had go back when the program restores the screen, when this
// object goes (the end of the process), and when the console is closed or
// the run is ended by Ctrl+C or Ctrl+Break before the interrupt keys are
// ignored.
//
// Headless wine has no console: the unit tests draw the same model on a
// fake surface (tests/fake_surface.h), and make demo-windows sees this at
// work on the console wine makes of a tmux terminal
// (tests/win32/compare_screens.sh).
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "platform/console_surface.h"

namespace qdl::win32 {

class Win32Console final : public ConsoleSurface {
 public:
  // The console that output writes to; null when output is not a console
  // (a pipe or a file).
  static std::unique_ptr<Win32Console> Open(HANDLE output);
  ~Win32Console() override;
  Win32Console(const Win32Console&) = delete;
  Win32Console& operator=(const Win32Console&) = delete;

  // The window's size.
  int Columns() const override { return columns_; }
  int Rows() const override { return rows_; }

  int PutCells(int column, int row, const ConsoleCell* cells, int count) override;
  int Fill(const ConsoleWindow& area, ConsoleCell cell) override;
  int ScrollUp(const ConsoleWindow& area, ConsoleCell fill) override;
  int SetCursor(int column, int row) override;
  int PutLine(const ConsoleCell* cells, int count) override;
  void Restore(int row) override;

 private:
  Win32Console(HANDLE output, const CONSOLE_SCREEN_BUFFER_INFO& info);
  COORD At(int column, int row) const;
  int LineEnd();
  // The code page and colours the console had; safe from the control
  // handler's thread.
  void GiveBack() const;
  static BOOL WINAPI OnControlEvent(DWORD event);

  HANDLE output_;
  UINT code_page_;
  WORD attributes_;
  COORD origin_{};  // the window's top left in the screen buffer
  int columns_ = 0;
  int rows_ = 0;
  std::vector<CHAR_INFO> line_;  // a line of PutLine, as wide as the buffer
};

}  // namespace qdl::win32
