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

std::string FailureReportLine(int code, std::string_view file) {
  code = ReportedCode(code);
  std::string line(g_command_name);
  if (!line.empty()) line += ": ";
  line += "failed file operation, error ";
  AppendDecimal(line, code);
  if (const char* meaning = ErrorMeaning(code)) line += std::string(" (") + meaning + ")";
  if (!file.empty()) line += ": " + Cp437ToUtf8(file) + LocalNameNote(file);
  line += '\n';
  return line;
}

std::string FailureWords(int code, std::string_view file) {
  std::string line = FailureReportLine(code, file);
  line.erase(0, g_command_name.empty() ? 0 : g_command_name.size() + 2);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

}  // namespace qdl
