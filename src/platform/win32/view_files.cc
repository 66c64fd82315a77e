// The viewer's files on Windows: paths as given, shared with every other
// program while they are read.
#include "platform/view_files.h"

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/errors.h"
#include "platform/win32/win32_open.h"
#include "platform/win32/win32_replace.h"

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

// Reads a handle to its end (or a pipe to its writer's end), at most
// kViewFileLimit bytes.
bool ReadToEnd(HANDLE handle, std::string* bytes, std::string* why) {
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) == 0) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return true;
      return FailError(why, error);
    }
    if (got == 0) return true;
    if (bytes->size() + got > kViewFileLimit) {
      bytes->clear();
      return Fail(why, "is larger than 16 MiB");
    }
    bytes->append(buffer, got);
  }
}

}  // namespace

bool ReadViewFile(const std::string& path, std::string* bytes, std::string* why) {
  bytes->clear();
  std::string name;
  if (!win32::SystemName(path, &name)) return FailError(why, kInvalidName);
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
  return ReadToEnd(file.get(), bytes, why);
}

bool ReadViewInput(std::string* bytes, std::string* why) {
  bytes->clear();
  return ReadToEnd(GetStdHandle(STD_INPUT_HANDLE), bytes, why);
}

// Replaced as banners are (win32_replace.h), shared with every other
// program meanwhile.
int StartViewFile(const std::string& path, std::unique_ptr<OsFile>* file) {
  return win32::ReplaceWhole(path, kWriteShared, file);
}

}  // namespace qdl
