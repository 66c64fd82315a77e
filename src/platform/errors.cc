/*
 * Puts error codes into words and turns failed operations into a thrown FileOperationFailure whose
 * code is kept within 1 to 255.
 */
#include "platform/errors.h"

namespace qdl {

// The text is a string literal, so callers may keep the pointer. Codes 1 and 32 have no case and
// give nullptr like unknown ones, so callers need a fallback.
const char* ErrorMeaning(int code) {
  switch (code) {
    case kFileNotFound: return "file not found";
    case kPathNotFound: return "path not found";
    case kTooManyOpenFiles: return "too many open files";
    case kAccessDenied: return "access denied";
    case kInvalidHandle: return "invalid handle";
    case kNotEnoughMemory: return "not enough memory";
    case kWriteProtect: return "write protected";
    case kGeneralFailure: return "general failure";
    case kNetworkError: return "network error";
    case kNetworkNameGone: return "network name no longer available";
    case kTimedOut: return "timed out";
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

bool NetworkShareLost(int code) {
  return code == kNetworkError || code == kNetworkNameGone || code == kTimedOut;
}

void FailedFileOperation(int code, std::string_view file) {
  // Zero would exit as success and 256 would wrap to it in one byte, so both become 31, as does
  // kHeldByAnother (65568); 112 stays 112. The name is copied because unwinding may destroy what
  // the view points at.
  throw FileOperationFailure{code <= 0 || code > 255 ? kGeneralFailure : code, std::string(file)};
}

void FailedOutputOperation(int code, std::string_view path) {
  throw FileOperationFailure{code <= 0 || code > 255 ? kGeneralFailure : code, std::string(path), true};
}

}  // namespace qdl
