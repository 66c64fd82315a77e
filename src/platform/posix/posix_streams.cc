// The standard streams: the console's shape, output, errors and what a
// signal leaves on a terminal.
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/posix/posix_file.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/restore_signal.h"

namespace qdl::posix {


ConsoleShape PosixPlatform::QueryConsole() {
  ConsoleShape shape;  // 80 by 25, not a terminal
  if (isatty(1) == 0) return shape;
  shape.Interactive = true;
  winsize size{};
  if (ioctl(1, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    shape.Columns = size.ws_col;
    shape.Rows = size.ws_row;
  }
  shape.Terminal = ShowsWholeScreen(shape.Columns, shape.Rows);
  screen_ = shape.Terminal;
  return shape;
}

int PosixPlatform::WriteOutput(std::string_view bytes) {
  std::size_t put = 0;
  if (!screen_) return WriteAll(1, bytes.data(), bytes.size(), &put);
  const TerminalWriteGuard guard;
  return WriteAll(1, bytes.data(), bytes.size(), &put);
}

void PosixPlatform::WriteError(std::string_view bytes) {
  std::size_t put = 0;
  WriteAll(2, bytes.data(), bytes.size(), &put);
}

void PosixPlatform::SetRestoreRow(int row) { SetSignalRestoreRow(row); }

bool PosixPlatform::ScreenLost() { return TakeScreenLost(); }

}  // namespace qdl::posix
