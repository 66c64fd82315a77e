#include "host/board_files.h"

#include <string>

#include "failure/run_console.h"
#include "platform/decimal.h"
#include "platform/errors.h"

namespace qdl {

namespace {

int RawOpen(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file, OpenKind kind) {
  return kind == OpenKind::kAppend ? Os().OpenAppend(path, mode, file)
                                   : Os().Open(path, mode, file);
}

// A sharing conflict reported as the board's programs know it: code 5.
int ReportedCode(int code) { return code == kSharingViolation ? kAccessDenied : code; }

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
  const std::size_t room = kWidth > head.size() + tail.size() ? kWidth - head.size() - tail.size() : 0;
  if (name.size() > room) name = "..." + name.substr(name.size() - (room > 3 ? room - 3 : 0));
  return head + name + tail;
}

int OpenFile(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file, OpenKind kind) {
  return ReportedCode(RawOpen(path, mode, file, kind));
}

int OpenFileWaiting(std::string_view path, OpenMode mode, int interval_ms,
                    std::unique_ptr<OsFile>* file, OpenKind kind) {
  int waited = 0;
  int shown_seconds = -1;
  for (;;) {
    const int code = RawOpen(path, mode, file, kind);
    if (code != kSharingViolation || waited >= kShareWaitLimitMs) {
      if (shown_seconds >= 0) ClearStatus();
      return ReportedCode(code);
    }
    // Someone at a terminal sees what the run waits for, once a second.
    if (waited / 1000 != shown_seconds) {
      shown_seconds = waited / 1000;
      ShowStatus(WaitStatusText(path, waited));
    }
    Os().Pause(interval_ms);
    waited += interval_ms;
  }
}

int MakeFile(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) {
  return ReportedCode(Os().Create(path, mode, file));
}

int ReplaceWhole(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) {
  return ReportedCode(Os().Replace(path, mode, file));
}

int CloseFile(std::unique_ptr<OsFile>& file) {
  const int code = file->Close();
  file.reset();
  return ReportedCode(code);
}

}  // namespace qdl
