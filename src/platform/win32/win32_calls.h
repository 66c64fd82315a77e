// The Win32 calls of the backend's files that another program, the
// network or the disk can make fail or order differently, in one table:
// the system's own calls by default, and a test may put its own in their
// place for a scope (ScopedWin32Calls). Every entry returns 0 or a code
// (win32_error.h), so that a fake needs no GetLastError of its own.
#pragma once

#include <string>
#include <vector>

namespace qdl::win32 {

struct Win32Calls {
  // CreateFileW(name, access, share, no security, creation, flags, no
  // template): 0 and *handle set, or a code and *handle null.
  int (*create_file)(const wchar_t* name, unsigned long access, unsigned long share,
                     unsigned long creation, unsigned long flags, void** handle);
  // The attributes of an open file (SetFileInformationByHandle,
  // FileBasicInfo; its times stay as they are).
  int (*set_attributes)(void* file, unsigned long attributes);
  // And what they are (GetFileInformationByHandle).
  int (*get_attributes)(void* file, unsigned long* attributes);
  // Whether an open file goes when its last handle closes
  // (SetFileInformationByHandle, FileDispositionInfo).
  int (*delete_on_close)(void* file, bool remove);
  // FlushFileBuffers: the file's bytes on the disk.
  int (*flush)(void* file);
  // MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING).
  int (*move)(const wchar_t* from, const wchar_t* to);
  // The programs that hold the file open, as the Restart Manager names
  // them (RmGetList), each "NAME (process N)": 0 and *names (empty where
  // it knows none), or a code.
  int (*file_holders)(const wchar_t* name, std::vector<std::wstring>* names);
};

// The calls in use.
const Win32Calls& Calls();

// The system's own.
const Win32Calls& SystemCalls();

// Puts calls in place for the life of a scope, the previous ones after.
class ScopedWin32Calls {
 public:
  explicit ScopedWin32Calls(const Win32Calls& calls);
  ~ScopedWin32Calls();
  ScopedWin32Calls(const ScopedWin32Calls&) = delete;
  ScopedWin32Calls& operator=(const ScopedWin32Calls&) = delete;

 private:
  const Win32Calls* previous_;
};

}  // namespace qdl::win32
