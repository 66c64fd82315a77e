/*
 * Opens and creates files through the installed platform, turning its sharing conflict into the
 * access-denied code only on return. One of the opens retries while another program's share mode
 * shuts it out.
 */
#include "platform/files.h"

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

int OpenFile(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file, OpenKind kind) {
  return ReportedCode(RawOpen(path, mode, file, kind));
}

int OpenFileWaiting(std::string_view path, OpenMode mode, int interval_ms,
                    std::unique_ptr<OsFile>* file, OpenKind kind) {
  int waited = 0;
  for (;;) {
    const int code = RawOpen(path, mode, file, kind);
    // The raw code is tested, since after ReportedCode a conflict looks like any refused access.
    // waited sums the requested pauses, so interval_ms must be above 0 for it to reach the limit.
    if (code != kSharingViolation || waited >= kShareWaitLimitMs) return ReportedCode(code);
    Os().Pause(interval_ms);
    waited += interval_ms;
  }
}

int MakeFile(std::string_view path, OpenMode mode, CreateKind kind,
             std::unique_ptr<OsFile>* file) {
  return ReportedCode(Os().Create(path, mode, kind, file));
}

}  // namespace qdl
