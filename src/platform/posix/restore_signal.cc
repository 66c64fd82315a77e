#include "platform/posix/restore_signal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <utility>

#include "platform/decimal.h"

namespace qdl::posix {

namespace {

volatile sig_atomic_t g_restore_row = 0;
// The restore bytes around the row, as the console gave them.
char g_restore_head[kMaxRestoreHead];
std::size_t g_restore_head_size = 0;
char g_restore_tail[kMaxRestoreTail];
std::size_t g_restore_tail_size = 0;
volatile sig_atomic_t g_screen_lost = 0;
volatile sig_atomic_t g_resized = 0;
// The temporary files of the run: each slot a path and the descriptor
// that makes it the program's own; kNoTemp when the slot is free,
// kPendingTemp while the open that makes it is under way, kClaimedTemp
// while the program fills the slot in. The handler reads a slot's path
// only once its state says it is there.
constexpr int kNoTemp = -1;
constexpr int kPendingTemp = -2;
constexpr int kClaimedTemp = -3;
struct TempSlot {
  std::atomic<int> fd{kNoTemp};
  std::atomic<const char*> path{nullptr};
};
TempSlot g_temps[kMaxSignalTemps];
// Where the search for a free slot starts.
std::size_t g_temp_hint = 0;
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<const char*>::is_always_lock_free,
              "a signal handler reads the slots");

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
void (*volatile g_finisher)(int) = nullptr;

void WriteRestore() {
  const int row = g_restore_row;
  if (row <= 0) return;
  char sequence[kMaxRestoreHead + kMaxDecimalLength + kMaxRestoreTail];
  std::size_t n = 0;
  for (std::size_t i = 0; i < g_restore_head_size; ++i) sequence[n++] = g_restore_head[i];
  n += FormatDecimal(row, sequence + n);
  for (std::size_t i = 0; i < g_restore_tail_size; ++i) sequence[n++] = g_restore_tail[i];
  std::size_t done = 0;
  while (done < n) {
    const ssize_t w = write(1, sequence + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<std::size_t>(w);
  }
}

// The name is removed only while it is still the program's file: after the
// rename it is the banner's, or another node's new file. A signal that ends
// the open making it (the open completes, then the handler runs) finds the
// file without anybody's lock: a live node's file is locked, and one that
// another node made in that very moment is checked by its maker.
void RemoveTemp(const TempSlot& slot) {
  const int fd = slot.fd.load(std::memory_order_relaxed);
  if (fd == kNoTemp || fd == kClaimedTemp) return;
  std::atomic_signal_fence(std::memory_order_acquire);
  const char* path = slot.path.load(std::memory_order_relaxed);
  if (path == nullptr) return;
  if (fd >= 0) {
    struct stat mine {}, there {};
    if (fstat(fd, &mine) == 0 && lstat(path, &there) == 0 && mine.st_dev == there.st_dev &&
        mine.st_ino == there.st_ino) {
      unlink(path);
    }
    return;
  }
  const int probe = open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (probe < 0) return;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(probe, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_UNLCK) unlink(path);
  close(probe);
}

void RemoveTemps() {
  for (const TempSlot& slot : g_temps) RemoveTemp(slot);
}

void RestoreAndRaise(int signal_number) {
  WriteRestore();
  // The named outputs finished first: a document renamed into its place
  // is no hidden file of the run any more.
  if (void (*finish)(int) = g_finisher) finish(signal_number);
  RemoveTemps();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  // Delivered with the default action once the handler returns and the
  // signal is unblocked.
  raise(signal_number);
}

// Ctrl-Z: the terminal as the shell expects it, then the stop itself; the
// screen comes back with the next output after SIGCONT.
void RestoreAndStop(int) {
  const int saved_errno = errno;
  WriteRestore();
  struct sigaction stop {}, mine {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &mine);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);  // stopped here until SIGCONT
  sigprocmask(SIG_BLOCK, &tstp, nullptr);
  sigaction(SIGTSTP, &mine, nullptr);
  g_screen_lost = 1;
  errno = saved_errno;
}

void Continued(int) { g_screen_lost = 1; }

void Resized(int) { g_resized = 1; }

// The signals whose handlers write to the terminal.
sigset_t TerminalSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kEndingSignals) sigaddset(&set, s);
  sigaddset(&set, SIGTSTP);
  return set;
}

// A handler runs with every other terminal signal held back.
void Install(int signal_number, void (*handler)(int), int flags) {
  struct sigaction old {};
  if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  action.sa_mask = TerminalSignals();
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  // A write past the file-size limit (ulimit -f) fails with EFBIG instead.
  sigaction(SIGXFSZ, &ignore, nullptr);
  for (int signal_number : kEndingSignals) Install(signal_number, RestoreAndRaise, 0);
  Install(SIGTSTP, RestoreAndStop, SA_RESTART);
  Install(SIGCONT, Continued, SA_RESTART);
}

void SetSignalRestoreBytes(std::string_view head, std::string_view tail) {
  g_restore_head_size = std::min(head.size(), kMaxRestoreHead);
  head.copy(g_restore_head, g_restore_head_size);
  g_restore_tail_size = std::min(tail.size(), kMaxRestoreTail);
  tail.copy(g_restore_tail, g_restore_tail_size);
}

void SetSignalRestoreRow(int row) { g_restore_row = row > 0 ? row : 0; }

void IgnoreInterruptSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, nullptr);
  sigaction(SIGQUIT, &ignore, nullptr);
}

SignalTemp::SignalTemp(const std::string& path) {
  for (std::size_t tried = 0; tried < kMaxSignalTemps; ++tried) {
    const std::size_t at = (g_temp_hint + tried) % kMaxSignalTemps;
    int free = kNoTemp;
    if (!g_temps[at].fd.compare_exchange_strong(free, kClaimedTemp, std::memory_order_relaxed)) continue;
    g_temp_hint = at + 1;
    slot_ = static_cast<int>(at);
    path_ = std::make_unique<char[]>(path.size() + 1);
    path.copy(path_.get(), path.size());
    path_[path.size()] = 0;
    g_temps[at].path.store(path_.get(), std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_release);
    g_temps[at].fd.store(kPendingTemp, std::memory_order_relaxed);
    return;
  }
}

SignalTemp::SignalTemp(SignalTemp&& other) noexcept
    : slot_(std::exchange(other.slot_, -1)), path_(std::move(other.path_)) {}

SignalTemp& SignalTemp::operator=(SignalTemp&& other) noexcept {
  if (this != &other) {
    Clear();
    slot_ = std::exchange(other.slot_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

void SignalTemp::SetFd(int fd) {
  if (slot_ < 0 || fd < 0) return;
  g_temps[slot_].fd.store(fd, std::memory_order_relaxed);
}

void SignalTemp::Clear() {
  if (slot_ < 0) return;
  TempSlot& slot = g_temps[slot_];
  slot.fd.store(kClaimedTemp, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  slot.path.store(nullptr, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  slot.fd.store(kNoTemp, std::memory_order_relaxed);
  if (static_cast<std::size_t>(slot_) < g_temp_hint) g_temp_hint = static_cast<std::size_t>(slot_);
  slot_ = -1;
  path_.reset();
}

std::size_t SignalTempCount() {
  std::size_t n = 0;
  for (const TempSlot& slot : g_temps) n += slot.fd.load(std::memory_order_relaxed) != kNoTemp ? 1 : 0;
  return n;
}

void SetSignalFinisher(void (*finish)(int signal_number)) { g_finisher = finish; }

bool TakeScreenLost() {
  if (g_screen_lost == 0) return false;
  g_screen_lost = 0;
  return true;
}

void WatchTerminalSize() { Install(SIGWINCH, Resized, SA_RESTART); }

bool TakeTerminalResized() {
  if (g_resized == 0) return false;
  g_resized = 0;
  return true;
}

TerminalWriteGuard::TerminalWriteGuard() {
  const sigset_t set = TerminalSignals();
  sigprocmask(SIG_BLOCK, &set, &saved_);
}

TerminalWriteGuard::~TerminalWriteGuard() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace qdl::posix
