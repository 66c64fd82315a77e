#include "platform/failure.h"

#include <string>

#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/platform.h"

namespace qdl {

namespace {

const char* Meaning(int code) {
  switch (code) {
    case kFileNotFound: return "file not found";
    case kPathNotFound: return "path not found";
    case kTooManyOpenFiles: return "too many open files";
    case kAccessDenied: return "access denied";
    case kInvalidHandle: return "invalid handle";
    case kNotEnoughMemory: return "not enough memory";
    case kWriteProtect: return "write protected";
    case kGeneralFailure: return "general failure";
    case kFileExists: return "file exists";
    case kInvalidParameter: return "invalid parameter";
    case kRecordNotWhole: return "a record could not be read whole";
    case kShortWrite: return "a write stored fewer bytes than asked";
    case kBrokenPipe: return "broken pipe";
    case kDiskFull: return "disk full";
    case kInvalidName: return "invalid file name";
    case kNegativeSeek: return "seek before the start of the file";
    case kNameTooLong: return "file name too long";
    default: return nullptr;
  }
}

}  // namespace

void EndRun(int code) {
  // An exit status carries one byte; no code of the program is larger, and
  // anything else must still not end as a success.
  if (code < 0 || code > 255) code = kGeneralFailure;
  throw RunEnd{code};
}

void FailedFileOperation(int code, std::string_view file) {
  if (code <= 0 || code > 255) code = kGeneralFailure;
  std::string line = "qdlbanr: failed file operation, error " + std::to_string(code);
  if (const char* meaning = Meaning(code)) line += std::string(" (") + meaning + ")";
  if (!file.empty()) line += ": " + Cp437ToUtf8(file);
  line += '\n';
  Os().WriteError(line);
  EndRun(code);
}

}  // namespace qdl
