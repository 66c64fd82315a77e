#include "host/board_files.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include "cli/identity.h"
#include "console/cp437.h"
#include "platform/decimal.h"
#include "platform/errors.h"

namespace qdl {

namespace {

int RawOpen(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file, OpenKind kind) {
  return kind == OpenKind::kAppend ? Os().OpenAppend(path, mode, file)
                                   : Os().Open(path, mode, file);
}

// A sharing conflict reported as the board's programs know it: code 5.
int ReportedCode(int code) {
  return code == kSharingViolation || code == kHeldByAnother || code == kNotReplaceable
             ? kAccessDenied
             : code;
}

// What the area run's waits for holders of its banners have taken so far.
int g_holders_waited_ms = 0;

// The time a wait has taken: by the clock, and at least its pauses (a
// test's platform counts pauses it does not sleep).
int WaitedMs(std::chrono::steady_clock::time_point since, int paused_ms) {
  const auto elapsed = std::chrono::steady_clock::now() - since;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  return std::max(paused_ms, static_cast<int>(std::min<std::int64_t>(ms, kShareWaitLimitMs)));
}

// Makes attempt() again every interval_ms while it gives wait_code, for at
// most limit_ms by the clock, showing the status line once a second (to
// someone at a terminal); the last attempt's raw code, *waited_ms what the
// wait took.
template <class Attempt>
int Waiting(std::string_view path, int wait_code, int interval_ms, int limit_ms, int* waited_ms,
            RunReports& reports, Attempt attempt) {
  const auto start = std::chrono::steady_clock::now();
  int paused = 0;
  int shown_seconds = -1;
  for (;;) {
    const int code = attempt();
    const int waited = WaitedMs(start, paused);
    if (code != wait_code || waited >= limit_ms) {
      if (shown_seconds >= 0) reports.WaitEnded();
      *waited_ms = waited;
      return code;
    }
    if (waited / 1000 != shown_seconds) {
      shown_seconds = waited / 1000;
      reports.WaitStatus(WaitStatusText(path, waited));
    }
    Os().Pause(interval_ms);
    paused += interval_ms;
  }
}

template <class Attempt>
int Waiting(std::string_view path, int wait_code, int interval_ms, RunReports& reports, Attempt attempt) {
  int waited = 0;
  return Waiting(path, wait_code, interval_ms, kShareWaitLimitMs, &waited, reports, attempt);
}

// A wait for a holder of a banner, out of what is left of the run's.
template <class Attempt>
int WaitingForHolderInBudget(std::string_view path, RunReports& reports, Attempt attempt) {
  int waited = 0;
  const int code =
      Waiting(path, kHeldByAnother, kHeldReplaceIntervalMs, HolderWaitLeftMs(), &waited, reports, attempt);
  g_holders_waited_ms = std::min(kShareWaitLimitMs, g_holders_waited_ms + waited);
  return code;
}

}  // namespace

void StartHolderWaits() { g_holders_waited_ms = 0; }

int HolderWaitLeftMs() { return kShareWaitLimitMs - g_holders_waited_ms; }

int HolderWaitsTakenMs() { return g_holders_waited_ms; }

bool PauseForHolders(std::string_view path, int waited_ms, RunReports& reports) {
  if (HolderWaitLeftMs() <= 0) return false;
  const auto start = std::chrono::steady_clock::now();
  reports.WaitStatus(WaitStatusText(path, waited_ms));
  Os().Pause(kHeldReplaceIntervalMs);
  g_holders_waited_ms = std::min(kShareWaitLimitMs, g_holders_waited_ms + WaitedMs(start, kHeldReplaceIntervalMs));
  return true;
}

std::string WaitStatusText(std::string_view path, int waited_ms) {
  constexpr std::size_t kWidth = 79;
  const std::string head = "\xFE ";
  std::string tail = " is in use: waited ";
  AppendDecimal(tail, waited_ms / 1000);
  tail += " s (gives up after ";
  AppendDecimal(tail, kShareWaitLimitMs / 60000);
  tail += " min)";
  std::string name(path);
  const std::size_t room = kWidth > head.size() + tail.size() ? kWidth - head.size() - tail.size() : 0;
  if (name.size() > room) name = "..." + name.substr(name.size() - (room > 3 ? room - 3 : 0));
  return head + name + tail;
}

int OpenFile(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file, OpenKind kind) {
  return ReportedCode(RawOpen(path, mode, file, kind));
}

int OpenFileWaiting(std::string_view path, OpenMode mode, int interval_ms, RunReports& reports,
                    std::unique_ptr<OsFile>* file, OpenKind kind) {
  return ReportedCode(Waiting(path, kSharingViolation, interval_ms, reports,
                              [&] { return RawOpen(path, mode, file, kind); }));
}

int MakeFile(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) {
  return ReportedCode(Os().Create(path, mode, file));
}

namespace {

// Replace or its probe, a holder waited on: 5 with *refusal kHeld when
// the holder keeps the file to the end of the wait, kUnwritable for a
// file that can be neither replaced nor written.
template <class Attempt>
int WaitingForHolder(std::string_view path, ReplaceRefusal* refusal, RunReports& reports, Attempt attempt) {
  return ReplaceResult(WaitingForHolderInBudget(path, reports, attempt), refusal);
}

}  // namespace

int ReplaceResult(int raw, ReplaceRefusal* refusal) {
  if (refusal != nullptr) {
    *refusal = raw == kHeldByAnother    ? ReplaceRefusal::kHeld
               : raw == kNotReplaceable ? ReplaceRefusal::kUnwritable
                                        : ReplaceRefusal::kOther;
  }
  return ReportedCode(raw);
}

int ReplaceWhole(std::string_view path, OpenMode mode, RunReports& reports, std::unique_ptr<OsFile>* file,
                 ReplaceRefusal* refusal) {
  ReplaceRefusal why = ReplaceRefusal::kOther;
  const int code =
      WaitingForHolder(path, &why, reports, [&] { return Os().Replace(path, mode, file); });
  if (code != kOk) file->reset();
  if (refusal != nullptr) *refusal = why;
  return code;
}

int TryReplaceWhole(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) {
  const int code = Os().Replace(path, mode, file);
  if (code != kOk) file->reset();
  return code;
}

int ProbeReplaceWhole(std::string_view path, OpenMode mode, ReplaceRefusal* refusal) {
  return ReplaceResult(Os().ProbeReplace(path, mode), refusal);
}

int CloseFile(std::unique_ptr<OsFile>& file) {
  const int code = file->Close();
  file.reset();
  return ReportedCode(code);
}

int CloseReplacement(std::unique_ptr<OsFile>& file, std::string_view path, RunReports& reports) {
  const int code = WaitingForHolderInBudget(path, reports, [&] { return file->Close(); });
  file.reset();
  if (code == kHeldByAnother) ReportHolder(path, /*now=*/false, reports);
  return ReportedCode(code);
}

void ReportHolder(std::string_view path, bool now, RunReports& reports) {
  std::string line(kCommandName);
  const std::string name = Cp437ToUtf8(path);
  if (now) {
    line += ": another program has " + name + " open now, so that it cannot be replaced; the run waits for it, "
            "at most 10 min in all";
  } else {
    line += ": another program held " + name + " open through the run's wait (";
    AppendDecimal(line, HolderWaitsTakenMs() / 1000);
    line += " s), so that it could not be replaced: yesterday's banner stays";
  }
  const std::string holders = Os().FileHolders(path);
  line += holders.empty() ? " (the system does not say which program)" : "; held by " + holders;
  line += '\n';
  reports.Hint(line);
}

}  // namespace qdl
