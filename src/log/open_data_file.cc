/*
 * Tries a data file once and sends a failure to the console, the log, the standard error stream
 * and then the listener, if one is set.
 */
#include "log/open_data_file.h"

#include "failure/failure.h"
#include "failure/run_console.h"
#include "log/activity_log.h"
#include "platform/errors.h"
#include "text/messages.h"
#include "text/text.h"

namespace qdl {

namespace {
// Not owned: it must outlive its registration, which ends when nullptr or another listener is set.
OpenReportListener* g_listener = nullptr;
}  // namespace

void ListenToOpenReports(OpenReportListener* listener) { g_listener = listener; }

bool OpenDataFile(RecordFile& file, std::uint16_t record_size, OpenMode mode,
                  std::string_view name, int* failure) {
  const Text upper = UpperCase(name);
  const int code = file.Open(upper, record_size, mode);
  // Set on success too, to kOk.
  if (failure != nullptr) *failure = code;
  if (code == kOk) return true;
  ReportFailedOpen(code, upper);
  return false;
}

void ReportFailedOpen(int code, std::string_view name) {
  const message::OpenReport report = message::DataFileNotOpened(code, name);
  WriteLine(report.Console);
  LogLine(report.Log);
  ReportLocalName(report.Console, name);
  if (g_listener != nullptr) g_listener->DataFileNotOpened(report.Console, name);
}

}  // namespace qdl
