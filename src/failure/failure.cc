#include "failure/failure.h"

#include <string>

#include "console/cp437.h"
#include "platform/decimal.h"
#include "platform/errors.h"
#include "platform/platform.h"
#include "text/hex_escape.h"

namespace qdl {

namespace {
std::string_view g_command_name;
}  // namespace

void SetCommandName(std::string_view name) { g_command_name = name; }

void EndRun(int code) {
  // An exit status carries one byte; no code of the program is larger, and
  // anything else must still not end as a success.
  if (code < 0 || code > 255) code = kGeneralFailure;
  throw RunEnd{code};
}

namespace {
// Unlike EndRun, this also turns 0 into kGeneralFailure: a reported failure must not exit as a
// success, and the line must show the code the run exits with.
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

std::string ConsoleWords(std::string_view console_line) {
  if (console_line.starts_with("\xFE ")) console_line.remove_prefix(2);
  return Cp437ToUtf8(console_line);
}

std::string LocalNameReport(std::string_view console_line, std::string_view board_path) {
  const std::string note = LocalNameNote(board_path);
  if (note.empty()) return {};
  std::string line(g_command_name);
  if (!line.empty()) line += ": ";
  line += ConsoleWords(console_line) + note + '\n';
  return line;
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

// The line without the command and the line end.
std::string WordsOf(std::string line) {
  line.erase(0, g_command_name.empty() ? 0 : g_command_name.size() + 2);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

}  // namespace

std::string FailureReportLine(int code, std::string_view file) {
  return ReportLine(code, file.empty() ? std::string() : Cp437ToUtf8(file) + LocalNameNote(file));
}

std::string OutputFailureLine(int code, std::string_view path) { return ReportLine(code, SystemTextToUtf8(path)); }

std::string FailureWords(int code, std::string_view file) { return WordsOf(FailureReportLine(code, file)); }

std::string OutputFailureWords(int code, std::string_view path) { return WordsOf(OutputFailureLine(code, path)); }

std::string FailureReportLine(const FileOperationFailure& failure) {
  return failure.Output ? OutputFailureLine(failure.Code, failure.File) : FailureReportLine(failure.Code, failure.File);
}

std::string FailureWords(const FileOperationFailure& failure) {
  return failure.Output ? OutputFailureWords(failure.Code, failure.File) : FailureWords(failure.Code, failure.File);
}

}  // namespace qdl
