#include "platform/win32/win32_error.h"

#include <windows.h>

#include "platform/errors.h"

namespace qdl::win32 {

int ErrorCode(unsigned long error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return kSharingViolation;
    // A directory on the way that is a file (FindFirstFile's answer), or a
    // server or share that cannot be reached: the path is not there.
    case ERROR_DIRECTORY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return kPathNotFound;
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
