// What signals leave behind: a usable terminal and no temporary file.
//
// While a restore row is set (> 0), SIGTERM, SIGHUP, SIGINT and SIGQUIT
// write the restore bytes they were given (the console's restore sequence:
// scroll region and colours reset, the cursor at the start of that row) to
// the standard output, remove the temporary files of the banners being
// replaced and of the named outputs being written, then end the process by the same signal with its
// default action. SIGTSTP writes the same bytes and stops the process;
// after SIGCONT the screen is drawn again (TakeScreenLost), as it is after
// SIGWINCH (TakeTerminalResized). Everything a handler does is
// async-signal-safe.
#pragma once

#include <signal.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace qdl::posix {

// Installs the handlers (a signal inherited as ignored stays ignored) and
// ignores SIGPIPE and SIGXFSZ, so that writing to a closed pipe fails with
// EPIPE, and writing past the file-size limit with EFBIG.
void InstallSignalHandlers();
// What a handler writes for the restore row: head, the row in decimal,
// tail (each cut to what fits: kMaxRestoreHead, kMaxRestoreTail). Set
// before the first restore row.
inline constexpr std::size_t kMaxRestoreHead = 24;
inline constexpr std::size_t kMaxRestoreTail = 8;
void SetSignalRestoreBytes(std::string_view head, std::string_view tail);
void SetSignalRestoreRow(int row);
// SIGINT and SIGQUIT: ignored from now on.
void IgnoreInterruptSignals();

// The temporary files a dying process removes, each registered for as
// long as a SignalTemp holds it (a run has many at once: the banners of
// a batch, its figures, a preview's page). Registered before the open
// that makes it, then given the open's descriptor: removed only while the
// path still names that file (or, before the descriptor is known, a file
// that nobody holds a lock on). At most kMaxSignalTemps at once; one more
// is not kept (the file then stays for a later run to remove).
inline constexpr std::size_t kMaxSignalTemps = 1100;

class SignalTemp {
 public:
  SignalTemp() = default;
  explicit SignalTemp(const std::string& path);
  ~SignalTemp() { Clear(); }
  SignalTemp(SignalTemp&& other) noexcept;
  SignalTemp& operator=(SignalTemp&& other) noexcept;
  SignalTemp(const SignalTemp&) = delete;
  SignalTemp& operator=(const SignalTemp&) = delete;

  // The descriptor of the file made (ignored once cleared).
  void SetFd(int fd);
  // The file is no longer the process's to remove (renamed, removed).
  void Clear();
  bool Kept() const { return slot_ >= 0; }

 private:
  int slot_ = -1;
  std::unique_ptr<char[]> path_;  // what the handler reads: it never moves
};

// How many are registered now (tests).
std::size_t SignalTempCount();

// What a handler of an ending signal calls first, once the terminal is
// restored: async-signal-safe, given the signal (the named outputs
// finished, view_files.h). Nothing until set.
void SetSignalFinisher(void (*finish)(int signal_number));

// True once after the process was continued (SIGCONT).
bool TakeScreenLost();

// Catches SIGWINCH from now on: the terminal's size changed.
void WatchTerminalSize();
// True once after SIGWINCH.
bool TakeTerminalResized();

// Holds back the signals that write to the terminal while the program
// writes to it itself, so that their sequence never lands inside one of
// the program's.
class TerminalWriteGuard {
 public:
  TerminalWriteGuard();
  ~TerminalWriteGuard();
  TerminalWriteGuard(const TerminalWriteGuard&) = delete;
  TerminalWriteGuard& operator=(const TerminalWriteGuard&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace qdl::posix
