// Opening the area data files, with a report when the open fails.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/record_file.h"
#include "platform/platform.h"

namespace qdl {

// Opens name, upper-cased, as a record file: one attempt, never a creation.
// On failure one console line and then one log entry say why (and the
// standard error stream, with the file's local name where it differs),
// the file stays closed, the result is false and *failure (when given)
// holds the code; what follows is the caller's to decide.
bool OpenDataFile(RecordFile& file, std::uint16_t record_size, OpenMode mode,
                  std::string_view name, int* failure = nullptr);

// The report of a file that did not open: the console line, then the log
// entry (text/messages.h), the local name on the standard error stream
// and the listener below. name is shown as it is given.
void ReportFailedOpen(int code, std::string_view name);

// Who hears of a data file that did not open besides the console, the log
// and the standard error stream: a preview's page, which shows the report
// where the run gives it. Set once, before the area run (nullptr after
// it); none by default.
class OpenReportListener {
 public:
  virtual ~OpenReportListener() = default;
  // console_line: the console's report; name: the upper-cased board path.
  virtual void DataFileNotOpened(std::string_view console_line, std::string_view name) = 0;
};
void ListenToOpenReports(OpenReportListener* listener);

}  // namespace qdl
