// The standard streams: the console's output, errors and what a signal
// leaves on a terminal.
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "console/plain_sink.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/restore_signal.h"

namespace qdl::posix {

namespace {

// The terminal's size; false when it does not say.
bool TerminalSize(int* columns, int* rows) {
  winsize size{};
  if (ioctl(1, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  *columns = size.ws_col;
  *rows = size.ws_row;
  return true;
}

// A terminal of this kind takes control sequences.
bool TakesSequences(std::string_view term) { return !term.empty() && term != "dumb"; }

// The terminal's signals, as restore_signal.h catches them.
class PosixTerminalEvents final : public TerminalEvents {
 public:
  void SetRestoreRow(int row) override { SetSignalRestoreRow(row); }
  bool ScreenLost() override { return TakeScreenLost(); }
  bool Resized(int* columns, int* rows) override {
    return TakeTerminalResized() && TerminalSize(columns, rows);
  }
};

}  // namespace

ConsoleSink& PosixPlatform::ConsoleOutput() {
  if (console_ != nullptr) return *console_;
  if (isatty(1) == 0) {
    console_ = std::make_unique<PlainLineSink>(LineEnds::kUtf8Lf);
    return *console_;
  }
  int columns = 80;
  int rows = 25;
  TerminalSize(&columns, &rows);
  if (!TakesSequences(Environment("TERM"))) {
    console_ = std::make_unique<PlainLineSink>(LineEnds::kUtf8Lf, StatusLine::kBlankedBySpaces, columns);
    return *console_;
  }
  WatchTerminalSize();
  terminal_ = std::make_unique<PosixTerminalEvents>();
  console_ = std::make_unique<TerminalSink>(*terminal_, columns, rows, ShowsWholeScreen(columns, rows));
  return *console_;
}

int PosixPlatform::WriteOutput(std::string_view bytes) {
  std::size_t put = 0;
  if (terminal_ == nullptr) return WriteAll(1, bytes.data(), bytes.size(), &put);
  const TerminalWriteGuard guard;
  return WriteAll(1, bytes.data(), bytes.size(), &put);
}

void PosixPlatform::WriteError(std::string_view bytes) {
  std::size_t put = 0;
  WriteAll(2, bytes.data(), bytes.size(), &put);
}

}  // namespace qdl::posix
