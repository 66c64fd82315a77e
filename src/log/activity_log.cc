#include "log/activity_log.h"

#include <memory>

#include "failure/failure.h"
#include "host/board_files.h"
#include "host/file_exists.h"
#include "host/host_state.h"
#include "host/setup_hints.h"
#include "platform/errors.h"
#include "platform/platform.h"
#include "text/date_text.h"
#include "text/messages.h"
#include "text/text.h"

namespace qdl {

namespace {

constexpr OpenMode kCreateMode = 0x42;  // read and write, others may read and write
constexpr OpenMode kAppendMode = 0x21;  // write, others may only read
constexpr int kRetryIntervalMs = 100;
constexpr int kEntryHeadBytes = 12;  // "> hh:mm:ss  "
constexpr int kMaxEntryText = kMaxText - kEntryHeadBytes - 2;

// The log held open for the run, from OpenLog to CloseLog, and its path,
// which the reports of its failures name.
struct OpenedLog {
  std::unique_ptr<OsFile> File;
  Text Path;
};
OpenedLog g_log;

// One write of the whole line; anything less is a failed file operation.
// What part of the line did reach the log is taken back first, so that no
// node's later lines are appended to half of this one.
void WriteLogBytes(std::string_view bytes) {
  std::size_t put = 0;
  int code = g_log.File->Write(bytes.data(), bytes.size(), &put);
  if (code == kOk && put != bytes.size()) code = kShortWrite;
  if (code == kOk) return;
  std::uint64_t size = 0;
  if (put > 0 && g_log.File->Size(&size) == kOk && size >= put) {
    // Nobody else writes the log meanwhile (others may only read it).
    static_cast<void>(g_log.File->Truncate(size - put));
  }
  FailedFileOperation(code, g_log.Path);
}

void CreateLog(const Text& path) {
  std::unique_ptr<OsFile> created;
  const int code = MakeFile(path, kCreateMode, &created);
  if (code != kOk) FailedFileOperation(code, path);
  // Another node may have made it first: its lines stay as they are.
  if (created == nullptr) return;
  const int closed = CloseFile(created);
  if (closed != kOk) FailedFileOperation(closed, path);
}

}  // namespace

Text RunLogPath(const ShortString<3>& tag) {
  Text path = Host().Config.LogPath;
  ReplaceAll("*N", IntToStr(Host().NodeNumber), path, kMaxText);
  ReplaceAll("*T", tag, path, kMaxText);
  return path;
}

void OpenLog(const ShortString<3>& tag, const ShortString<8>& name, std::string_view edition,
             RunReports& reports, LogUse use) {
  g_log = OpenedLog{};
  const Text path = RunLogPath(tag);

  const int search = path.empty() ? kFileNotFound : SearchFile(path);
  if (search != kOk) {
    if (path.empty() || search == kPathNotFound) {
      reports.Refused(Refusal{{message::kInvalidLogPath + path}, path, LogPathHints(path)});
      EndRun(1);
    }
    if (use == LogUse::kNone) return;
    CreateLog(path);
  }
  if (use == LogUse::kNone) return;

  std::unique_ptr<OsFile> log;
  const int code = OpenFileWaiting(path, kAppendMode, kRetryIntervalMs, reports, &log, OpenKind::kAppend);
  if (code != kOk) FailedFileOperation(code, path);
  g_log = OpenedLog{std::move(log), path};
  std::uint64_t end = 0;
  const int seek = g_log.File->SeekEnd(&end);
  if (seek != kOk) FailedFileOperation(seek, path);

  WriteLogBytes("\r\n");
  WriteLogBytes(Text("----------  ") + DateText(Os().Now()) + "\r\n");
  LogLine(name + " " + edition + " Activated");
}

Text LogEntryLine(const LocalTime& time, std::string_view text) {
  return Text("> ") + TwoDigits(static_cast<std::uint16_t>(time.Hour)) + ":" +
         TwoDigits(static_cast<std::uint16_t>(time.Minute)) + ":" +
         TwoDigits(static_cast<std::uint16_t>(time.Second)) + "  " + text.substr(0, kMaxEntryText) +
         "\r\n";
}

void LogLine(std::string_view text) {
  if (g_log.File == nullptr) return;
  WriteLogBytes(LogEntryLine(Os().Now(), text));
}

void CloseLog() {
  if (g_log.File == nullptr) return;
  const int code = CloseFile(g_log.File);
  if (code != kOk) FailedFileOperation(code, g_log.Path);
}

}  // namespace qdl
