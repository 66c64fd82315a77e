#include "platform/win32/win32_platform.h"

#include <windows.h>

#include <string>
#include <utility>

#include "platform/errors.h"
#include "platform/common/fixed_time.h"
#include "platform/system.h"
#include "platform/win32/win32_error.h"
#include "platform/win32/win32_file.h"
#include "platform/win32/win32_open.h"
#include "platform/win32/win32_replace.h"

// The C runtime expands no wildcards in the arguments: "/?" and "-?" reach
// the program as they were typed (the viewer expands its file arguments
// itself, named_files.h).
extern "C" {
int _dowildcard = 0;  // NOLINT(bugprone-reserved-identifier): the runtime's own name
}

namespace qdl {

std::unique_ptr<Platform> MakeSystemPlatform(int argc, char** argv) {
  return std::make_unique<win32::Win32Platform>(argc, argv);
}

namespace win32 {

Win32Platform::Win32Platform(int argc, char** argv, std::unique_ptr<ConsoleModeCalls> input)
    : input_(std::move(input)), argc_(argc), argv_(argv) {
  OpenMissingStandardStreams();
  const std::string fixed = Environment("QDL_FIXED_TIME");
  if (!fixed.empty()) fixed_time_ = ParseFixedTime(fixed, &fixed_now_);
}

int Win32Platform::OpenExisting(std::string_view path, OpenMode mode, bool append,
                                std::unique_ptr<OsFile>* file) {
  file->reset();
  std::wstring name;
  int code = SystemName(path, &name);
  if (code != kOk) return code;
  void* handle = nullptr;
  code = OpenHandle(name, HandleRequest{mode}, &handle);
  if (code != kOk) return code;
  *file = std::make_unique<Win32File>(handle, append);
  if (!append) return kOk;
  std::uint64_t end = 0;
  return (*file)->SeekEnd(&end);
}

int Win32Platform::Open(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) {
  return OpenExisting(path, mode, /*append=*/false, file);
}

int Win32Platform::OpenAppend(std::string_view path, OpenMode mode,
                              std::unique_ptr<OsFile>* file) {
  const int code = OpenExisting(path, mode, /*append=*/true, file);
  if (code != kOk) file->reset();
  return code;
}

int Win32Platform::Create(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) {
  file->reset();
  std::wstring name;
  int code = SystemName(path, &name);
  if (code != kOk) return code;
  // Made and opened in one step with the share mode, so no other program
  // comes between.
  const HandleRequest request{mode, /*write=*/true, Disposition::kNew};
  void* handle = nullptr;
  code = OpenHandle(name, request, &handle);
  if (code == kOk) {
    *file = std::make_unique<Win32File>(handle, /*append=*/false);
    return kOk;
  }
  // Something of the name is there already (a file, or a directory), or
  // another program holds it: another program made it first.
  if (code == kFileExists || code == ERROR_ALREADY_EXISTS || code == kSharingViolation ||
      GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) {
    return kOk;
  }
  return code;
}

int Win32Platform::Replace(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) {
  return ReplaceWhole(path, mode, file);
}

int Win32Platform::ProbeReplace(std::string_view path, OpenMode mode) {
  return win32::ProbeReplace(path, mode);
}

int Win32Platform::Search(std::string_view pattern) {
  std::wstring name;
  const int code = SystemName(pattern, &name);
  if (code != kOk) return code;
  // Every entry counts, whatever its attributes: hidden, system,
  // directories.
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(name.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_NO_MORE_FILES ? kFileNotFound : LastErrorCode();
  }
  FindClose(search);
  return kOk;
}

}  // namespace win32
}  // namespace qdl
