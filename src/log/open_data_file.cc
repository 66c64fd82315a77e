#include "log/open_data_file.h"

#include "log/activity_log.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "text/text.h"

namespace qdl {

bool OpenDataFile(RecordFile& file, std::uint16_t record_size, OpenMode mode,
                  std::string_view name) {
  const Text upper = UpperCase(name);
  const int code = file.Open(upper, record_size, mode);
  if (code == kOk) return true;
  switch (code) {
    case kFileNotFound:
    case kPathNotFound:
      WriteLine("\xFE " + upper + " not found");
      LogLine("File " + upper + " not found.");
      break;
    case kTooManyOpenFiles:
      WriteLine("\xFE Too many files open, while opening " + upper);
      LogLine("Too many files open, while opening " + upper);
      break;
    default: {
      const Text what = "Error " + IntToStr(code) + " opening " + upper;
      WriteLine("\xFE " + what);
      LogLine(what);
      break;
    }
  }
  return false;
}

}  // namespace qdl
