#include "platform/win32/win32_replace.h"

#include <windows.h>

#include <string>
#include <utility>

#include "platform/errors.h"
#include "platform/win32/win32_error.h"
#include "platform/win32/win32_file.h"
#include "platform/win32/win32_open.h"

namespace qdl::win32 {

namespace {

constexpr int kNameAttempts = 100;  // temporary names tried before giving up

// The codes of a swap refused because another program holds the old file.
bool HeldByAnother(int code) {
  return code == kSharingViolation || code == kAccessDenied ||
         code == ERROR_UNABLE_TO_REMOVE_REPLACED || code == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
}

// ReplaceFileA needs every open of the old file to share deletion: 0 when
// they do, the raw sharing code when one does not, 2 when there is no old
// file. Asked before the replacement starts and before every swap,
// because a refused ReplaceFileA may leave a copy of the old file behind
// (wine's does).
int Replaceable(const std::string& target) {
  HANDLE probe = CreateFileA(target.c_str(), DELETE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return LastErrorCode();
  CloseHandle(probe);
  return kOk;
}

// Holds the old file open with the caller's share mode until the swap, so
// that no program opens it meanwhile in a way this one would refuse.
class ReplacementFile final : public Win32File {
 public:
  ReplacementFile(HANDLE temporary, HANDLE old, DWORD old_attributes, std::string target,
                  std::string temporary_name)
      : Win32File(temporary, /*append=*/false),
        old_(old),
        old_attributes_(old_attributes),
        target_(std::move(target)),
        temporary_name_(std::move(temporary_name)) {}

  ~ReplacementFile() override {
    if (!done_) Abandon();
  }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  int Close() override {
    if (done_) return kInvalidHandle;
    done_ = true;
    const int closed = Win32File::Close();
    ReleaseOld();
    if (closed != kOk) {
      DeleteFileA(temporary_name_.c_str());
      return closed;
    }
    int code = kOk;
    for (int attempt = 1; attempt <= kSwapAttempts; ++attempt) {
      code = Swap();
      if (code == kOk || !HeldByAnother(code)) break;
      if (attempt < kSwapAttempts) Sleep(kSwapIntervalMs);
    }
    if (code == kOk) return kOk;
    DeleteFileA(temporary_name_.c_str());
    return HeldByAnother(code) ? kSharingViolation : code;
  }

 private:
  // The temporary takes the old file's attributes (or a new file's), then
  // the old file's place.
  int Swap() {
    const bool had_old = old_attributes_ != INVALID_FILE_ATTRIBUTES;
    SetFileAttributesA(temporary_name_.c_str(), had_old ? old_attributes_ : FILE_ATTRIBUTE_ARCHIVE);
    if (had_old) {
      const int code = Replaceable(target_);
      if (code == kOk && ReplaceFileA(target_.c_str(), temporary_name_.c_str(), nullptr,
                                      REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0) {
        return kOk;
      }
      // No old file any more: a plain move. Anything else is a failure.
      const int failed = code != kOk ? code : LastErrorCode();
      if (failed != kFileNotFound) return failed;
    }
    if (MoveFileExA(temporary_name_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
      return LastErrorCode();
    }
    return kOk;
  }

  void ReleaseOld() {
    if (old_ != nullptr) CloseHandle(old_);
    old_ = nullptr;
  }

  void Abandon() {
    static_cast<void>(Win32File::Close());
    ReleaseOld();
    DeleteFileA(temporary_name_.c_str());
  }

  HANDLE old_;
  DWORD old_attributes_;  // INVALID_FILE_ATTRIBUTES: there was no old file
  std::string target_;
  std::string temporary_name_;
  bool done_ = false;
};

// A hidden temporary file in directory (which ends with a separator),
// made new so that nothing of another program's is ever overwritten.
int MakeTemporary(const std::string& directory, OpenMode mode, HANDLE* handle, std::string* name) {
  static unsigned counter = 0;
  const HandleRequest request{static_cast<OpenMode>((mode & 0x03) | 0x10), /*write=*/true,
                              Disposition::kNew, /*hidden=*/true};
  int code = kOk;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    *name = directory + "~QDL" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(counter++) + ".TMP";
    void* h = nullptr;
    code = OpenHandle(*name, request, &h);
    if (code == kOk) {
      *handle = h;
      return kOk;
    }
    if (code != kFileExists) return code;
  }
  return code;
}

}  // namespace

int ReplaceWhole(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) {
  file->reset();
  std::string name;
  if (!SystemName(path, &name)) return kInvalidName;
  char full[MAX_PATH];
  char* leaf = nullptr;
  const DWORD length = GetFullPathNameA(name.c_str(), MAX_PATH, full, &leaf);
  if (length == 0) return LastErrorCode();
  if (length >= MAX_PATH) return kNameTooLong;
  if (leaf == nullptr) return kAccessDenied;  // the path names a directory
  const std::string target(full);
  const std::string directory(full, static_cast<std::size_t>(leaf - full));

  // The old file, opened as the caller would open it, once nothing stands
  // in the way of the swap; a holder is given a moment to let go.
  void* old = nullptr;
  DWORD old_attributes = INVALID_FILE_ATTRIBUTES;
  int code = kOk;
  for (int attempt = 1; attempt <= kSwapAttempts; ++attempt) {
    code = Replaceable(target);
    if (code == kOk) code = OpenHandle(target, HandleRequest{mode, /*write=*/true}, &old);
    if (code != kSharingViolation) break;
    if (attempt < kSwapAttempts) Sleep(kSwapIntervalMs);
  }
  if (code == kOk) {
    BY_HANDLE_FILE_INFORMATION info;
    old_attributes = GetFileInformationByHandle(old, &info) != 0 ? info.dwFileAttributes
                                                                : FILE_ATTRIBUTE_ARCHIVE;
  } else if (code != kFileNotFound) {
    return code;
  }

  HANDLE temporary = nullptr;
  const int made = MakeTemporary(directory, mode, &temporary, &name);
  if (made != kOk) {
    if (old != nullptr) CloseHandle(old);
    return made;
  }
  *file = std::make_unique<ReplacementFile>(temporary, old, old_attributes, target, name);
  return kOk;
}

}  // namespace qdl::win32
