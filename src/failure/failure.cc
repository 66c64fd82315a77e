#include "failure/failure.h"

#include <string>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "failure/run_console.h"
#include "platform/decimal.h"
#include "platform/errors.h"
#include "platform/platform.h"
#include "text/hex_escape.h"

namespace qdl {

namespace {
std::string_view g_command_name;
void (*g_before_report)() = nullptr;
std::vector<std::string> g_held_reports;
std::string g_run_failure;
}  // namespace

void SetCommandName(std::string_view name) { g_command_name = name; }

void SetBeforeReport(void (*prepare)()) { g_before_report = prepare; }

void EndRun(int code) {
  // An exit status carries one byte; no code of the program is larger, and
  // anything else must still not end as a success.
  if (code < 0 || code > 255) code = kGeneralFailure;
  throw RunEnd{code};
}

namespace {
int ReportedCode(int code) { return code <= 0 || code > 255 ? kGeneralFailure : code; }
}  // namespace

std::string LocalNameNote(std::string_view board_path) {
  // A name of no directory and no drive is no path ("standard output"),
  // or one in the current directory that says where it is itself.
  if (board_path.find_first_of("\\/:") == std::string_view::npos) return {};
  const std::string local = Os().LocalName(board_path);
  if (local == board_path) return {};
  std::string note = " (";
  for (const char c : local) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      AppendHexEscape(note, b);
    } else {
      note += c;
    }
  }
  note += ')';
  return note;
}

void ReportLocalName(std::string_view console_line, std::string_view board_path) {
  const std::string note = LocalNameNote(board_path);
  if (note.empty()) return;
  if (console_line.starts_with("\xFE ")) console_line.remove_prefix(2);
  std::string line(g_command_name);
  if (!line.empty()) line += ": ";
  line += Cp437ToUtf8(console_line) + note + '\n';
  ReportToOperator(std::move(line));
}

std::string ShownLine(std::string_view line) {
  std::string shown;
  shown.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto b = static_cast<unsigned char>(line[i]);
    if ((b < 0x20 || b == 0x7F) && !(b == '\n' && i + 1 == line.size())) {
      AppendHexEscape(shown, b);
    } else {
      shown += line[i];
    }
  }
  return shown;
}

void ReportToOperator(std::string line) {
  line = ShownLine(line);
  if (TheConsole().ShowsScreen()) {
    g_held_reports.push_back(std::move(line));
  } else {
    Os().WriteError(line);
  }
}

const std::string& RunFailure() { return g_run_failure; }

void NoteConsoleFailure(std::string_view console_line) {
  if (console_line.starts_with("\xFE ")) console_line.remove_prefix(2);
  if (!g_run_failure.empty()) g_run_failure += ' ';
  g_run_failure += Cp437ToUtf8(console_line);
}

void WriteHeldReports() {
  for (const std::string& line : g_held_reports) Os().WriteError(line);
  g_held_reports.clear();
}

namespace {

// "qdlbanr: failed file operation, error 112 (disk full)" and, when not
// empty, ": " and the file as shown.
std::string ReportLine(int code, const std::string& shown_file) {
  code = ReportedCode(code);
  std::string line(g_command_name);
  if (!line.empty()) line += ": ";
  line += "failed file operation, error ";
  AppendDecimal(line, code);
  if (const char* meaning = ErrorMeaning(code)) line += std::string(" (") + meaning + ")";
  if (!shown_file.empty()) line += ": " + shown_file;
  line += '\n';
  return ShownLine(line);
}

[[noreturn]] void EndWithReport(int code, const std::string& line) {
  if (g_before_report != nullptr) g_before_report();
  WriteHeldReports();
  Os().WriteError(line);
  g_run_failure = line.substr(g_command_name.empty() ? 0 : g_command_name.size() + 2);
  if (!g_run_failure.empty() && g_run_failure.back() == '\n') g_run_failure.pop_back();
  EndRun(ReportedCode(code));
}

}  // namespace

std::string FailureReportLine(int code, std::string_view file) {
  return ReportLine(code, file.empty() ? std::string() : Cp437ToUtf8(file) + LocalNameNote(file));
}

std::string OutputFailureLine(int code, std::string_view path) { return ReportLine(code, SystemTextToUtf8(path)); }

void FailedFileOperation(int code, std::string_view file) { EndWithReport(code, FailureReportLine(code, file)); }

void FailedOutputOperation(int code, std::string_view path) { EndWithReport(code, OutputFailureLine(code, path)); }

}  // namespace qdl
