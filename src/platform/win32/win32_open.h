// Opening a file handle with a DOS share mode, the one CreateFileA of the
// backend.
//
// The open mode's access becomes the handle's (GENERIC_READ, GENERIC_WRITE
// or both) and its share bits the real share mode: FILE_SHARE_READ unless
// the mode denies reading, FILE_SHARE_WRITE unless it denies writing, so
// Windows itself refuses an open that another program's share mode
// excludes (code 32, raw).
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace qdl::win32 {

// A board path as the Win32 calls take it, NUL-terminated. False for a
// path holding a NUL byte: it names no file (123) and never reaches the OS,
// which would take the path up to the NUL.
bool SystemName(std::string_view path, std::string* name);

enum class Disposition {
  kExisting,     // OPEN_EXISTING
  kOpenOrMake,   // OPEN_ALWAYS
  kNew,          // CREATE_NEW
};

struct HandleRequest {
  OpenMode mode = kReadShared;
  bool write = false;   // write access whatever the mode's
  Disposition disposition = Disposition::kExisting;
  bool hidden = false;  // a new file is made hidden
};

// 0 and *handle set, or a code and *handle null.
int OpenHandle(const std::string& name, const HandleRequest& request, void** handle);

}  // namespace qdl::win32
