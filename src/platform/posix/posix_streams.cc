// The standard streams: what standard output is, its writes and errors,
// and what a signal leaves on a terminal.
#include <sys/ioctl.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/posix/posix_file.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/restore_signal.h"
#include "platform/posix/system_calls.h"

namespace qdl::posix {

namespace {

// The terminal's size; false when it does not say.
bool OutputSize(int* columns, int* rows) {
  winsize size{};
  if (Sys().ioctl(1, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  *columns = size.ws_col;
  *rows = size.ws_row;
  return true;
}

// The terminal's signals, as restore_signal.h catches them.
class PosixTerminalEvents final : public TerminalEvents {
 public:
  void SetRestoreRow(int row) override { SetSignalRestoreRow(row); }
  bool ScreenLost() override { return TakeScreenLost(); }
  bool Resized(int* columns, int* rows) override {
    return TakeTerminalResized() && OutputSize(columns, rows);
  }
};

}  // namespace

bool PosixPlatform::OutputIsTerminal() { return Sys().isatty(1) != 0; }

bool PosixPlatform::TerminalSize(int* columns, int* rows) { return OutputSize(columns, rows); }

TerminalEvents* PosixPlatform::WatchTerminal(std::string_view restore_head, std::string_view restore_tail) {
  if (terminal_ != nullptr) return terminal_.get();
  SetSignalRestoreBytes(restore_head, restore_tail);
  WatchTerminalSize();
  terminal_ = std::make_unique<PosixTerminalEvents>();
  return terminal_.get();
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
