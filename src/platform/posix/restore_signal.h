// Leaving a terminal usable when the process is ended by a signal.
//
// While a restore row is set (> 0), SIGTERM, SIGHUP, SIGINT and SIGQUIT
// write "ESC[r ESC[0m ESC[<row>;1H" to the standard output (scroll region
// and colours reset, the cursor at the start of that row), then end the
// process by the same signal with its default action.
#pragma once

#include <cstddef>

namespace qdl::posix {

// Installs the handlers (a signal inherited as ignored stays ignored) and
// ignores SIGPIPE, so that writing to a closed pipe fails with EPIPE.
void InstallSignalHandlers();
void SetSignalRestoreRow(int row);
// SIGINT and SIGQUIT: ignored from now on.
void IgnoreInterruptSignals();

// The restore sequence for row, formatted without the library (the
// handler's way); returns its length. out holds at least 32 bytes.
std::size_t FormatRestoreSequence(int row, char* out);

}  // namespace qdl::posix
