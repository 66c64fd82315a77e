// What a process on a terminal learns beyond its output: the POSIX
// backend's signals (restore_signal.h), for the console's terminal output
// (console/terminal_sink.h). Tests fake them.
#pragma once

namespace qdl {

class TerminalEvents {
 public:
  virtual ~TerminalEvents() = default;
  // The row (1-based) on which a signal that ends or stops the process
  // leaves the cursor, with the restore bytes the platform was given
  // (Platform::WatchTerminal); 0 when nothing needs restoring.
  virtual void SetRestoreRow(int row) = 0;
  // True once after the process was stopped and continued: what the
  // terminal shows is not known any more.
  virtual bool ScreenLost() = 0;
  // True once after the terminal was resized, with its new size.
  virtual bool Resized(int* columns, int* rows) = 0;
};

}  // namespace qdl
