// Opening the area data files, with a report when the open fails.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/record_file.h"
#include "platform/platform.h"

namespace qdl {

// Opens name, upper-cased, as a record file: one attempt, never a creation.
// On failure one console line and then one log entry say why, the file
// stays closed, the result is false and *failure (when given) holds the
// code; what follows is the caller's to decide.
bool OpenDataFile(RecordFile& file, std::uint16_t record_size, OpenMode mode,
                  std::string_view name, int* failure = nullptr);

// The report of a file that did not open: the console line, then the log
// entry (text/messages.h). name is shown as it is given.
void ReportFailedOpen(int code, std::string_view name);

}  // namespace qdl
