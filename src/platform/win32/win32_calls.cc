/*
 * Wraps Win32 operations as functions in a table and turns their outcomes into the program's
 * codes. Where a code comes from the thread's last error, it is read right after the failed call,
 * before another can change it. Calls() follows one shared pointer, which starts at the system
 * table and which ScopedWin32Calls swaps and puts back. The pointer has no lock, so a swap must
 * not overlap its use on another thread.
 */
#include "platform/win32/win32_calls.h"

#include <windows.h>
// After windows.h, which it needs.
#include <restartmanager.h>

#include "platform/errors.h"
#include "platform/win32/win32_error.h"

namespace qdl::win32 {

namespace {

int SystemCreateFile(const wchar_t* name, unsigned long access, unsigned long share,
                     unsigned long creation, unsigned long flags, void** handle) {
  *handle = nullptr;
  HANDLE h = CreateFileW(name, access, share, nullptr, creation, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastErrorCode();
  *handle = h;
  return kOk;
}

int SystemSetAttributes(void* file, unsigned long attributes) {
  FILE_BASIC_INFO info{};  // times of 0 stay as they are
  info.FileAttributes = attributes;
  return SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info) != 0
             ? kOk
             : LastErrorCode();
}

int SystemGetAttributes(void* file, unsigned long* attributes) {
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(file, &info) == 0) return LastErrorCode();
  *attributes = info.dwFileAttributes;
  return kOk;
}

int SystemDeleteOnClose(void* file, bool remove) {
  FILE_DISPOSITION_INFO info{};
  info.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info) != 0
             ? kOk
             : LastErrorCode();
}

// A lock conflict here becomes kAccessDenied, not the kSharingViolation on which an open is tried
// again.
int SystemFlush(void* file) { return FlushFileBuffers(file) != 0 ? kOk : LastFileErrorCode(); }

int SystemMove(const wchar_t* from, const wchar_t* to) {
  return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING) != 0 ? kOk : LastErrorCode();
}

int SystemFileHolders(const wchar_t* name, std::vector<std::wstring>* names) {
  names->clear();
  DWORD session = 0;
  WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
  DWORD code = RmStartSession(&session, 0, key);
  // Restart Manager calls return their error instead of leaving it in GetLastError, so it is
  // translated directly.
  if (code != ERROR_SUCCESS) return ErrorCode(code);
  LPCWSTR files[] = {name};
  code = RmRegisterResources(session, 1, files, 0, nullptr, 0, nullptr);
  std::vector<RM_PROCESS_INFO> found(4);
  for (int attempt = 0; code == ERROR_SUCCESS && attempt < 3; ++attempt) {
    UINT needed = 0;
    UINT count = static_cast<UINT>(found.size());
    DWORD reasons = 0;
    code = RmGetList(session, &needed, &count, found.data(), &reasons);
    // With six holders the first try has room for four, gets needed = 6 and grows to 10; the spare
    // four allow for programs that open the file between two calls. The reset code keeps the loop
    // going.
    if (code == ERROR_MORE_DATA) {
      found.resize(needed + 4);
      code = ERROR_SUCCESS;
      continue;
    }
    if (code != ERROR_SUCCESS) break;
    for (UINT i = 0; i < count; ++i) {
      names->push_back(std::wstring(found[i].strAppName) + L" (process " +
                       std::to_wstring(found[i].Process.dwProcessId) + L")");
    }
    break;
  }
  // Reached after a failed registration or listing too, so the session does not stay open.
  RmEndSession(session);
  return code == ERROR_SUCCESS ? kOk : ErrorCode(code);
}

constexpr Win32Calls kSystemCalls{SystemCreateFile, SystemSetAttributes, SystemGetAttributes,
                                  SystemDeleteOnClose, SystemFlush, SystemMove,
                                  SystemFileHolders};

const Win32Calls* g_calls = &kSystemCalls;

}  // namespace

const Win32Calls& Calls() { return *g_calls; }

const Win32Calls& SystemCalls() { return kSystemCalls; }

// Only a pointer is kept, so the table must outlive the scope; nested scopes must end in reverse
// order.
ScopedWin32Calls::ScopedWin32Calls(const Win32Calls& calls) : previous_(g_calls) { g_calls = &calls; }

ScopedWin32Calls::~ScopedWin32Calls() { g_calls = previous_; }

}  // namespace qdl::win32
