/*
 * Turns board paths into names for the wide Win32 calls and opens files by them. SystemName passes
 * the bytes through WideFromCp437, FullWidePath and LongForm, in that order, and OpenHandle then
 * takes the finished name, translating a HandleRequest into the arguments of the create call.
 * Functions that return a code clear their output first, so a failure leaves no old value behind.
 */
#include "platform/win32/win32_open.h"

#include <windows.h>

#include <utility>

#include "platform/errors.h"
#include "platform/win32/win32_calls.h"
#include "platform/win32/win32_error.h"

namespace qdl::win32 {

namespace {

constexpr UINT kCodePage437 = 437;
// From this length on a path takes the \\?\ form: below it every call
// (CreateDirectoryW's 248 included) takes the plain one.
constexpr std::size_t kLongPath = MAX_PATH - 12;

DWORD AccessRights(const HandleRequest& request) {
  DWORD rights = 0;
  const Access access = AccessOf(request.mode);
  if (access != Access::kWrite) rights |= GENERIC_READ;
  // Create sets request.write, so a new file can be filled even under a read-only mode, which then
  // gets both rights.
  if (access != Access::kRead || request.write) rights |= GENERIC_WRITE;
  if (request.deletable) rights |= DELETE;
  return rights;
}

// A mode that denies both, in a request that is not deletable, gives 0: no other open succeeds
// until the handle is closed.
DWORD ShareRights(const HandleRequest& request) {
  return (DeniesRead(request.mode) ? 0 : FILE_SHARE_READ) |
         (DeniesWrite(request.mode) ? 0 : FILE_SHARE_WRITE) |
         (request.deletable ? FILE_SHARE_DELETE : 0);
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

// The \\?\ form: drive paths prefixed, \\server\share as
// \\?\UNC\server\share; device and verbatim paths as they are.
std::wstring LongForm(std::wstring full) {
  if (full.size() < kLongPath || full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) {
    return full;
  }
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  // Windows resolves no "/", "." or ".." behind this prefix, so the path must have been made full
  // before.
  return L"\\\\?\\" + full;
}

std::wstring WideFromCp437(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // Each code-page-437 byte becomes one UTF-16 unit, so the input's length is room enough.
  std::wstring wide(text.size(), L'\0');
  const int n = MultiByteToWideChar(kCodePage437, 0, text.data(), size, wide.data(), size);
  wide.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return wide;
}

std::string Cp437FromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(kCodePage437, WC_NO_BEST_FIT_CHARS, text.data(), size, nullptr,
                                    0, "?", nullptr);
  std::string bytes(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) {
    WideCharToMultiByte(kCodePage437, WC_NO_BEST_FIT_CHARS, text.data(), size, bytes.data(), n,
                        "?", nullptr);
  }
  return bytes;
}

int FullWidePath(const std::wstring& path, std::wstring* full) {
  full->clear();
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()),
                                     buffer.data(), nullptr);
    if (n == 0) return LastErrorCode();
    // On success n leaves out the NUL; otherwise it is the size needed. A 300-character result
    // first gives 301, then 300 in a buffer of 301.
    if (n < buffer.size()) {
      buffer.resize(n);
      *full = std::move(buffer);
      return kOk;
    }
    buffer.assign(n, L'\0');  // n counts the terminating NUL
  }
}

int SystemName(std::string_view path, std::wstring* name) {
  name->clear();
  if (path.find('\0') != std::string_view::npos) return kInvalidName;
  if (path.empty()) return kOk;
  std::wstring full;
  // Length is judged after expansion: X.DAT in a 245-character directory comes to 251, past the
  // limit of 248, and gets the prefix.
  const int code = FullWidePath(WideFromCp437(path), &full);
  if (code != kOk) return code;
  *name = LongForm(std::move(full));
  return kOk;
}

int OpenHandle(const std::wstring& name, const HandleRequest& request, void** handle) {
  *handle = nullptr;
  // The hidden attribute matters only when the call makes the file; an existing one keeps its own.
  const DWORD attributes = (request.hidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL) |
                           (request.entry_itself ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  // A directory opened without FILE_FLAG_BACKUP_SEMANTICS is refused with
  // ERROR_ACCESS_DENIED: a directory is never read as a file.
  return Calls().create_file(name.c_str(), AccessRights(request), ShareRights(request),
                             CreationOf(request.disposition), attributes, handle);
}

}  // namespace qdl::win32
