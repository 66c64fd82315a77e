// Opening the area data files, with a report when the open fails.
#pragma once

#include <cstdint>
#include <string_view>

#include "failure/run_reports.h"
#include "host/record_file.h"
#include "platform/platform.h"

namespace qdl {

// Opens name, upper-cased, as a record file: one attempt, never a creation.
// On failure the reports hear of it (RunReports::DataFileNotOpened: the
// console line, the log entry, the local name), the file stays closed, the
// result is false and *failure (when given) holds the code; what follows
// is the caller's to decide.
bool OpenDataFile(RecordFile& file, std::uint16_t record_size, OpenMode mode, std::string_view name,
                  RunReports& reports, int* failure = nullptr);

}  // namespace qdl
