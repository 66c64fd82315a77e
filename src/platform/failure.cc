#include "platform/failure.h"

#include <string>

#include "platform/cp437.h"
#include "platform/decimal.h"
#include "platform/errors.h"
#include "platform/platform.h"

namespace qdl {

namespace {
std::string_view g_command_name;
void (*g_before_report)() = nullptr;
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

std::string FailureReportLine(int code, std::string_view file) {
  code = ReportedCode(code);
  std::string line(g_command_name);
  if (!line.empty()) line += ": ";
  line += "failed file operation, error ";
  AppendDecimal(line, code);
  if (const char* meaning = ErrorMeaning(code)) line += std::string(" (") + meaning + ")";
  if (!file.empty()) line += ": " + Cp437ToUtf8(file);
  line += '\n';
  return line;
}

void FailedFileOperation(int code, std::string_view file) {
  if (g_before_report != nullptr) g_before_report();
  Os().WriteError(FailureReportLine(code, file));
  EndRun(ReportedCode(code));
}

}  // namespace qdl
