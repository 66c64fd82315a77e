/*
 * Turns the platform's raw results for opening, creating, replacing and closing files into the
 * codes the run reports. The waiting calls share one retry loop, which compares raw codes; the
 * translation to the reported code comes only after the loop, because it erases the difference the
 * loop depends on.
 */
#include "host/board_files.h"

#include <string>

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
  return code == kSharingViolation || code == kHeldByAnother ? kAccessDenied : code;
}

// Makes attempt() again every interval_ms while it gives wait_code, for at
// most kShareWaitLimitMs, showing the status line once a second (to
// someone at a terminal); the last attempt's raw code.
template <class Attempt>
int Waiting(std::string_view path, int wait_code, int interval_ms, RunReports& reports, Attempt attempt) {
  // Counts only the pauses, not the time the attempts take. interval_ms must be above zero, or the
  // limit is never reached.
  int waited = 0;
  // No second has this value, so the first refusal shows the status line at once.
  int shown_seconds = -1;
  for (;;) {
    const int code = attempt();
    // The limit is checked after an attempt, so one last try is made at the full wait; at 250 ms
    // that is up to 2401 attempts.
    if (code != wait_code || waited >= kShareWaitLimitMs) {
      if (shown_seconds >= 0) reports.WaitEnded();
      return code;
    }
    // At 250 ms, the waits 0, 250, 500 and 750 all give second 0 and show one line; 1000 shows the
    // next.
    if (waited / 1000 != shown_seconds) {
      shown_seconds = waited / 1000;
      reports.WaitStatus(WaitStatusText(path, waited));
    }
    Os().Pause(interval_ms);
    waited += interval_ms;
  }
}

}  // namespace

std::string WaitStatusText(std::string_view path, int waited_ms) {
  constexpr std::size_t kWidth = 79;
  const std::string head = "\xFE ";
  std::string tail = " is in use: waited ";
  AppendDecimal(tail, waited_ms / 1000);
  tail += " s (gives up after ";
  AppendDecimal(tail, kShareWaitLimitMs / 60000);
  tail += " min)";
  std::string name(path);
  // With one digit of seconds the tail takes 46 bytes and the head 2, leaving 31: a 40-byte path
  // becomes "..." and its last 28 bytes.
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

// Replace or its probe, a holder waited on: 5 with *held set when the
// holder keeps the file to the end of the wait.
template <class Attempt>
int WaitingForHolder(std::string_view path, bool* held, RunReports& reports, Attempt attempt) {
  const int code = Waiting(path, kHeldByAnother, kHeldReplaceIntervalMs, reports, attempt);
  // Must test the raw code: once translated, a hold looks like any other denied access.
  if (held != nullptr) *held = code == kHeldByAnother;
  return ReportedCode(code);
}

}  // namespace

int ReplaceWhole(std::string_view path, OpenMode mode, RunReports& reports, std::unique_ptr<OsFile>* file,
                 bool* held) {
  bool kept = false;
  const int code =
      WaitingForHolder(path, &kept, reports, [&] { return Os().Replace(path, mode, file); });
  // After a hold that outlasted the wait, the caller's pointer is left empty.
  if (kept) file->reset();
  if (held != nullptr) *held = kept;
  return code;
}

int ProbeReplaceWhole(std::string_view path, OpenMode mode, RunReports& reports, bool* held) {
  return WaitingForHolder(path, held, reports, [&] { return Os().ProbeReplace(path, mode); });
}

int CloseFile(std::unique_ptr<OsFile>& file) {
  // The file must not be null; it is dropped even when Close fails.
  const int code = file->Close();
  file.reset();
  return ReportedCode(code);
}

int CloseReplacement(std::unique_ptr<OsFile>& file, std::string_view path, RunReports& reports) {
  // Each try closes the same object, so it can be dropped only after the wait.
  const int code = Waiting(path, kHeldByAnother, kHeldReplaceIntervalMs, reports, [&] { return file->Close(); });
  file.reset();
  return ReportedCode(code);
}

}  // namespace qdl
