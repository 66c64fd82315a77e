/*
 * Opens a record file under its upper-cased name and reports a failure under that same name.
 */
#include "log/open_data_file.h"

#include "platform/errors.h"
#include "text/text.h"

namespace qdl {

bool OpenDataFile(RecordFile& file, std::uint16_t record_size, OpenMode mode, std::string_view name,
                  RunReports& reports, int* failure) {
  const Text upper = UpperCase(name);
  const int code = file.Open(upper, record_size, mode);
  // Written on success too, as kOk.
  if (failure != nullptr) *failure = code;
  if (code == kOk) return true;
  reports.DataFileNotOpened(code, upper);
  return false;
}

}  // namespace qdl
