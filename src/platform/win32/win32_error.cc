#include "platform/win32/win32_error.h"

#include <windows.h>

#include "platform/errors.h"

namespace qdl::win32 {

int ErrorCode(unsigned long error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return kSharingViolation;
    default:
      return static_cast<int>(error);
  }
}

int LastErrorCode() {
  const int code = ErrorCode(GetLastError());
  return code == kOk ? kGeneralFailure : code;
}

int LastFileErrorCode() {
  const int code = LastErrorCode();
  return code == kSharingViolation ? kAccessDenied : code;
}

}  // namespace qdl::win32
