// Opening the area data files, with a report when the open fails.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/record_file.h"
#include "platform/platform.h"

namespace qdl {

// Opens name, upper-cased, as a record file: one attempt, never a creation.
// On failure one console line and then one log entry say why, the file
// stays closed and the result is false; what follows is the caller's to
// decide.
bool OpenDataFile(RecordFile& file, std::uint16_t record_size, OpenMode mode,
                  std::string_view name);

}  // namespace qdl
