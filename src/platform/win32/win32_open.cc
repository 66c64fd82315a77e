#include "platform/win32/win32_open.h"

#include <windows.h>

#include "platform/errors.h"
#include "platform/win32/win32_error.h"

namespace qdl::win32 {

namespace {

DWORD AccessRights(OpenMode mode, bool write) {
  DWORD rights = 0;
  const Access access = AccessOf(mode);
  if (access != Access::kWrite) rights |= GENERIC_READ;
  if (access != Access::kRead || write) rights |= GENERIC_WRITE;
  return rights;
}

DWORD ShareRights(OpenMode mode) {
  return (DeniesRead(mode) ? 0 : FILE_SHARE_READ) | (DeniesWrite(mode) ? 0 : FILE_SHARE_WRITE);
}

DWORD CreationOf(Disposition disposition) {
  switch (disposition) {
    case Disposition::kOpenOrMake:
      return OPEN_ALWAYS;
    case Disposition::kNew:
      return CREATE_NEW;
    default:
      return OPEN_EXISTING;
  }
}

}  // namespace

bool SystemName(std::string_view path, std::string* name) {
  if (path.find('\0') != std::string_view::npos) return false;
  name->assign(path);
  return true;
}

int OpenHandle(const std::string& name, const HandleRequest& request, void** handle) {
  *handle = nullptr;
  const DWORD attributes = request.hidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL;
  // A directory opened without FILE_FLAG_BACKUP_SEMANTICS is refused with
  // ERROR_ACCESS_DENIED: a directory is never read as a file.
  HANDLE h = CreateFileA(name.c_str(), AccessRights(request.mode, request.write),
                         ShareRights(request.mode), nullptr, CreationOf(request.disposition),
                         attributes, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastErrorCode();
  *handle = h;
  return kOk;
}

}  // namespace qdl::win32
