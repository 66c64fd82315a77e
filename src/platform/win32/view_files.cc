// The viewer's files on Windows: paths as given, shared with every other
// program while they are read.
#include "platform/view_files.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/common/fold.h"
#include "platform/common/wildcard.h"
#include "platform/errors.h"
#include "platform/win32/win32_file.h"

namespace qdl {

namespace {

// Closes a handle on every path.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  HANDLE release() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }

 private:
  HANDLE handle_;
};

bool Fail(std::string* why, const char* text) {
  *why = text;
  return false;
}

// What a failed call's error says, in the words of the program's codes.
bool FailError(std::string* why, DWORD error) {
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
    return Fail(why, "is in use by another program");
  }
  const char* meaning = ErrorMeaning(static_cast<int>(error));
  *why = meaning != nullptr ? meaning : "error " + std::to_string(error);
  return false;
}

// The viewer's paths are the operator's, in the system's ANSI code page as
// the command line gives them: a NUL byte names no file.
bool ValidName(const std::string& path) { return path.find('\0') == std::string::npos; }

}  // namespace

std::vector<std::string> ExpandViewArgument(const std::string& argument) {
  const std::size_t cut = argument.find_last_of("\\/:");
  const std::size_t leaf = cut == std::string::npos ? 0 : cut + 1;
  const std::string_view pattern = std::string_view(argument).substr(leaf);
  if (!ValidName(argument) || !HasWildcards(pattern)) return {argument};
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(argument.c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      // Windows also matches a long name by its short one ("*.ASC" finds
      // FL00001.ASCII): each name is matched again by the rule the board's
      // programs use.
      if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN)) == 0 &&
          WildcardMatch(pattern, found.cFileName)) {
        names.emplace_back(found.cFileName);
      }
    } while (FindNextFileA(search, &found) != 0);
    FindClose(search);
  }
  if (names.empty()) return {argument};
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const int folded = CompareFolded(a, b);
    return folded != 0 ? folded < 0 : a < b;
  });
  for (std::string& name : names) name.insert(0, argument, 0, leaf);
  return names;
}

bool ReadViewFile(const std::string& path, std::string* bytes, std::string* why) {
  bytes->clear();
  if (!ValidName(path)) return FailError(why, kInvalidName);
  const std::string& name = path;
  // A directory cannot be opened as a file at all: said as it is.
  const DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Fail(why, "is a directory");
  }
  Handle file(CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return FailError(why, GetLastError());
  // A pipe is never read: it could keep the viewer waiting for a writer.
  switch (GetFileType(file.get())) {
    case FILE_TYPE_DISK: {
      LARGE_INTEGER size;
      if (GetFileSizeEx(file.get(), &size) == 0) return FailError(why, GetLastError());
      if (static_cast<std::uint64_t>(size.QuadPart) > kViewFileLimit) {
        return Fail(why, "is larger than 16 MiB");
      }
      break;
    }
    case FILE_TYPE_CHAR:  // a device such as NUL, read as it comes
      break;
    case FILE_TYPE_PIPE:
      return Fail(why, "is a pipe, not a file");
    default:
      return Fail(why, "is not a file");
  }
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) == 0) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) break;
      return FailError(why, error);
    }
    if (got == 0) break;
    if (bytes->size() + got > kViewFileLimit) {
      bytes->clear();
      return Fail(why, "is larger than 16 MiB");
    }
    bytes->append(buffer, got);
  }
  return true;
}

bool WriteViewFile(const std::string& path, std::string_view bytes, std::string* why) {
  if (!ValidName(path)) return FailError(why, kInvalidName);
  const std::string& name = path;
  const std::string temporary = name + ".tmp" + std::to_string(GetCurrentProcessId());
  Handle file(CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return FailError(why, GetLastError());
  std::size_t put = 0;
  int code = win32::WriteAll(file.get(), bytes.data(), bytes.size(), &put, /*append=*/false);
  if (CloseHandle(file.release()) == 0 && code == kOk) code = static_cast<int>(GetLastError());
  if (code == kOk &&
      MoveFileExA(temporary.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
    code = static_cast<int>(GetLastError());
  }
  if (code != kOk) {
    DeleteFileA(temporary.c_str());
    return FailError(why, static_cast<DWORD>(code));
  }
  return true;
}

}  // namespace qdl
