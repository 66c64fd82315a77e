#include "log/activity_log.h"

#include <memory>

#include "failure/failure.h"
#include "failure/run_console.h"
#include "host/board_files.h"
#include "host/host_state.h"
#include "platform/errors.h"
#include "platform/platform.h"
#include "text/date_text.h"
#include "text/file_exists.h"
#include "text/messages.h"
#include "text/text.h"

namespace qdl {

namespace {

constexpr OpenMode kCreateMode = 0x42;  // read and write, others may read and write
constexpr OpenMode kAppendMode = 0x21;  // write, others may only read
constexpr int kRetryIntervalMs = 100;
constexpr int kEntryHeadBytes = 12;  // "> hh:mm:ss  "
constexpr int kMaxEntryText = kMaxText - kEntryHeadBytes - 2;

std::unique_ptr<OsFile> g_log;
Text g_log_path;
LogUse g_use = LogUse::kAppend;

// One write of the whole line; anything less is a failed file operation.
// What part of the line did reach the log is taken back first, so that no
// node's later lines are appended to half of this one.
void WriteLogBytes(std::string_view bytes) {
  std::size_t put = 0;
  int code = g_log->Write(bytes.data(), bytes.size(), &put);
  if (code == kOk && put != bytes.size()) code = kShortWrite;
  if (code == kOk) return;
  std::uint64_t size = 0;
  if (put > 0 && g_log->Size(&size) == kOk && size >= put) {
    // Nobody else writes the log meanwhile (others may only read it).
    static_cast<void>(g_log->Truncate(size - put));
  }
  FailedFileOperation(code, g_log_path);
}

void CreateLog() {
  std::unique_ptr<OsFile> created;
  const int code = MakeFile(g_log_path, kCreateMode, &created);
  if (code != kOk) FailedFileOperation(code, g_log_path);
  // Another node may have made it first: its lines stay as they are.
  if (created == nullptr) return;
  const int closed = CloseFile(created);
  if (closed != kOk) FailedFileOperation(closed, g_log_path);
}

}  // namespace

void OpenLog(const ShortString<3>& tag, const ShortString<8>& name, std::string_view edition,
             LogUse use) {
  g_use = use;
  g_log_path = Host().Config.LogPath;
  ReplaceAll("*N", IntToStr(Host().NodeNumber), g_log_path, kMaxText);
  ReplaceAll("*T", tag, g_log_path, kMaxText);

  const bool exists = !g_log_path.empty() && FileExists(g_log_path);
  if (!exists) {
    if (g_log_path.empty() || SearchError() == kPathNotFound) {
      const Text line = message::kInvalidLogPath + g_log_path;
      WriteLine(line);
      ReportLocalName(line, g_log_path);
      EndRun(1);
    }
    if (use == LogUse::kNone) return;
    CreateLog();
  }
  if (use == LogUse::kNone) return;

  std::unique_ptr<OsFile> log;
  const int code = OpenFileWaiting(g_log_path, kAppendMode, kRetryIntervalMs, &log, OpenKind::kAppend);
  if (code != kOk) FailedFileOperation(code, g_log_path);
  g_log = std::move(log);
  std::uint64_t end = 0;
  const int seek = g_log->SeekEnd(&end);
  if (seek != kOk) FailedFileOperation(seek, g_log_path);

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
  if (g_use == LogUse::kNone) return;
  WriteLogBytes(LogEntryLine(Os().Now(), text));
}

void CloseLog() {
  if (g_log == nullptr) return;
  const int code = CloseFile(g_log);
  if (code != kOk) FailedFileOperation(code, g_log_path);
}

const Text& LogFilePath() { return g_log_path; }

}  // namespace qdl
