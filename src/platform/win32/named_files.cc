// The viewer's files on Windows: paths as given, shared with every other
// program while they are read (their wildcards: view_wildcards.cc).
#include "platform/named_files.h"
#include "platform/win32/win32_platform.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/errors.h"
#include "platform/win32/device_name.h"
#include "platform/win32/win32_error.h"
#include "platform/win32/win32_file.h"

namespace qdl::win32 {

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

// The viewer's paths are the operator's, in the system's ANSI code page as
// the command line gives them: a NUL byte names no file.
bool ValidName(const std::string& path) { return path.find('\0') == std::string::npos; }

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

// Temporary names tried before giving up.
constexpr int kNameAttempts = 100;

// A new file beside the operator's path, under a name of this process's
// own ("~QDL<process>-<n>.TMP", short whatever the path's name), moved
// over the path by Close(); dropped unclosed, it is removed.
class NewViewFile final : public win32::Win32File {
 public:
  NewViewFile(HANDLE handle, std::string temporary, std::string path)
      : Win32File(handle, /*append=*/false), temporary_(std::move(temporary)), path_(std::move(path)) {}
  ~NewViewFile() override {
    if (handle() == nullptr) return;
    static_cast<void>(Win32File::Close());
    DeleteFileA(temporary_.c_str());
  }
  NewViewFile(const NewViewFile&) = delete;
  NewViewFile& operator=(const NewViewFile&) = delete;

  int Close() override {
    int code = Win32File::Close();
    if (code == kOk && MoveFileExA(temporary_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
      code = win32::LastErrorCode();
    }
    if (code != kOk) DeleteFileA(temporary_.c_str());
    return code;
  }

 private:
  std::string temporary_;
  std::string path_;
};

// Where the last component of a path starts: after its last separator,
// or after a drive ("C:page.htm").
std::size_t LeafStart(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  if (cut != std::string::npos) return cut + 1;
  return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

}  // namespace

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
  return ReadToEnd(file.get(), bytes, why);
}

bool StandardOutputIsConsole() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

bool ReadViewInput(std::string* bytes, std::string* why) {
  bytes->clear();
  return ReadToEnd(GetStdHandle(STD_INPUT_HANDLE), bytes, why);
}

int StartNamedFile(const std::string& path, std::unique_ptr<OsFile>* file) {
  file->reset();
  if (!ValidName(path)) return kInvalidName;
  if (path == kStandardOutputName) {
    // Standard output as it stands, a copy of its handle of the program's
    // own: written into, never replaced.
    HANDLE copy = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_OUTPUT_HANDLE), GetCurrentProcess(), &copy, 0,
                        FALSE, DUPLICATE_SAME_ACCESS) == 0) {
      return win32::LastErrorCode();
    }
    *file = std::make_unique<win32::Win32File>(copy, /*append=*/false);
    return kOk;
  }
  const std::size_t leaf = LeafStart(path);
  if (win32::IsDeviceName(std::string_view(path).substr(leaf))) {
    // A device is written into, as any program's output is.
    HANDLE device = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (device == INVALID_HANDLE_VALUE) return win32::LastErrorCode();
    if (GetFileType(device) != FILE_TYPE_DISK) {
      *file = std::make_unique<win32::Win32File>(device, /*append=*/false);
      return kOk;
    }
    CloseHandle(device);  // a file of that name after all: replaced as any other
  }
  static unsigned counter = 0;
  const std::string directory = path.substr(0, leaf);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string temporary = directory + "~QDL" + std::to_string(GetCurrentProcessId()) + "-" +
                            std::to_string(counter++) + ".TMP";
    HANDLE handle = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      *file = std::make_unique<NewViewFile>(handle, std::move(temporary), path);
      return kOk;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return win32::LastErrorCode();
  }
  return kFileExists;
}

}  // namespace qdl::win32

namespace qdl {

bool SameOutputFile(const std::string& a, const std::string& b) {
  // The full paths, without regard to case as Windows names files; a
  // device's name is written into by every name.
  const auto full = [](const std::string& name) {
    if (name == kStandardOutputName) return name;
    char buffer[MAX_PATH * 4];
    const DWORD n = GetFullPathNameA(name.c_str(), sizeof buffer, buffer, nullptr);
    std::string path = n > 0 && n < sizeof buffer ? std::string(buffer, n) : name;
    for (char& c : path) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c == '/') c = '\\';
    }
    return path;
  };
  if (win32::IsDeviceName(std::string_view(a).substr(win32::LeafStart(a)))) return false;
  return full(a) == full(b);
}

// A console's Ctrl+C and its closing are no signal that the program
// finishes its outputs for.
void FinishOnSignal(OsFile*, SignalEndingWriter) {}

const char* EndingSignalName(int) { return nullptr; }

EndingSignalsHeld::EndingSignalsHeld() : saved_() {}
EndingSignalsHeld::~EndingSignalsHeld() = default;

}  // namespace qdl
