#include "platform/posix/restore_signal.h"

#include <signal.h>
#include <unistd.h>

namespace qdl::posix {

namespace {

volatile sig_atomic_t g_restore_row = 0;

constexpr int kRestoreSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

void RestoreAndRaise(int signal_number) {
  const int row = g_restore_row;
  if (row > 0) {
    char sequence[32];
    const std::size_t n = FormatRestoreSequence(row, sequence);
    std::size_t done = 0;
    while (done < n) {
      const ssize_t w = write(1, sequence + done, n - done);
      if (w <= 0) break;  // EINTR cannot come here: this signal is blocked
      done += static_cast<std::size_t>(w);
    }
  }
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  // Delivered with the default action once the handler returns and the
  // signal is unblocked.
  raise(signal_number);
}

}  // namespace

std::size_t FormatRestoreSequence(int row, char* out) {
  static constexpr char kHead[] = "\x1b[r\x1b[0m\x1b[";
  std::size_t n = 0;
  for (const char* p = kHead; *p != 0; ++p) out[n++] = *p;
  char digits[12];
  int count = 0;
  unsigned value = row > 0 ? static_cast<unsigned>(row) : 0u;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) out[n++] = digits[--count];
  out[n++] = ';';
  out[n++] = '1';
  out[n++] = 'H';
  return n;
}

void InstallSignalHandlers() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  for (int signal_number : kRestoreSignals) {
    struct sigaction old {};
    if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RestoreAndRaise;
    sigemptyset(&action.sa_mask);
    for (int other : kRestoreSignals) sigaddset(&action.sa_mask, other);
    sigaction(signal_number, &action, nullptr);
  }
}

void SetSignalRestoreRow(int row) { g_restore_row = row > 0 ? row : 0; }

void IgnoreInterruptSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, nullptr);
  sigaction(SIGQUIT, &ignore, nullptr);
}

}  // namespace qdl::posix
