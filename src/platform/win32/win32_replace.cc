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

// The attributes a replacement takes over from the old file; the others
// (a reparse point's, a directory's, compression, read-only, which the
// replacement's open refused) are not the new file's to have.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The codes of a swap refused because another program holds the old file
// or the new one (ERROR_UNABLE_TO_* are ReplaceFile's for the same).
bool HeldByAnother(int code) {
  return code == kSharingViolation || code == kAccessDenied ||
         code == ERROR_UNABLE_TO_REMOVE_REPLACED || code == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
         code == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2;
}

// Whether something is still in the file's place (a failed look counts as
// there: only a name that is gone lets the temporary stay).
bool StillThere(const std::wstring& name) {
  if (GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD error = GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

// Whether every open of the old file shares deletion, as the move needs:
// 0 when they do, the raw sharing code when one does not, 2 when there is
// no old file. The entry itself, a link's too.
int Replaceable(const std::wstring& target) {
  HANDLE probe = CreateFileW(target.c_str(), DELETE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return LastErrorCode();
  CloseHandle(probe);
  return kOk;
}

// Holds the old file open with the caller's share mode until the swap, so
// that no program opens it meanwhile in a way this one would refuse.
class ReplacementFile final : public Win32File {
 public:
  ReplacementFile(HANDLE temporary, HANDLE old, DWORD attributes, std::wstring target,
                  std::wstring temporary_name, SwapCalls& calls)
      : Win32File(temporary, /*append=*/false),
        old_(old),
        attributes_(attributes),
        target_(std::move(target)),
        temporary_name_(std::move(temporary_name)),
        calls_(calls) {}

  // Without Close the temporary goes with its handle; the old file stays.
  ~ReplacementFile() override { ReleaseOld(); }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  int Close() override {
    if (handle() == nullptr) return kInvalidHandle;
    ReleaseOld();
    int code = calls_.SetAttributes(handle(), attributes_);
    if (code == kOk) code = calls_.DeleteOnClose(handle(), false);
    if (code != kOk) {
      Discard();
      return code;
    }
    code = Move();
    if (code == kOk) return Win32File::Close();
    if (StillThere(target_)) {
      Discard();
    } else {
      // The old file is gone (another program removed it): the temporary
      // holds the only banner there is, and stays.
      static_cast<void>(Win32File::Close());
    }
    return HeldByAnother(code) ? kSharingViolation : code;
  }

 private:
  // The move, tried again while a holder of either file may let go.
  int Move() {
    int waited = 0;
    for (;;) {
      const int code = calls_.Move(temporary_name_, target_);
      if (code == kOk || !HeldByAnother(code) || waited >= kHolderWaitMs) return code;
      calls_.Pause(kHolderIntervalMs);
      waited += kHolderIntervalMs;
    }
  }

  // The temporary goes and the old file stays: marked again, closed, and
  // should the mark not hold, deleted by name.
  void Discard() {
    const bool marked = calls_.DeleteOnClose(handle(), true) == kOk;
    static_cast<void>(Win32File::Close());
    if (!marked) DeleteFileW(temporary_name_.c_str());
  }

  void ReleaseOld() {
    if (old_ != nullptr) CloseHandle(old_);
    old_ = nullptr;
  }

  HANDLE old_;
  DWORD attributes_;
  std::wstring target_;
  std::wstring temporary_name_;
  SwapCalls& calls_;
};

// A hidden temporary file in directory (which ends with a separator),
// made new so that nothing of another program's is ever overwritten, and
// marked to go with its handle.
int MakeTemporary(const std::wstring& directory, OpenMode mode, SwapCalls& calls, HANDLE* handle,
                  std::wstring* name) {
  static unsigned counter = 0;
  HandleRequest request{static_cast<OpenMode>((mode & 0x03) | 0x10), /*write=*/true,
                        Disposition::kNew, /*hidden=*/true};
  request.deletable = true;
  int code = kOk;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    *name = LongForm(directory + L"~QDL" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                     std::to_wstring(counter++) + L".TMP");
    void* h = nullptr;
    code = OpenHandle(*name, request, &h);
    if (code == kFileExists) continue;
    if (code != kOk) return code;
    code = calls.DeleteOnClose(h, true);
    if (code != kOk) {
      CloseHandle(h);
      DeleteFileW(name->c_str());
      return code;
    }
    *handle = h;
    return kOk;
  }
  return code;
}

// The old file, opened as the caller would open it (the entry itself),
// once nothing stands in the way of the swap; a holder is given a few
// seconds to let go. 0 with *old set, 2 when there is none, or a code.
int OpenOld(const std::wstring& target, OpenMode mode, SwapCalls& calls, HANDLE* old) {
  HandleRequest request{mode, /*write=*/true};
  request.entry_itself = true;
  int waited = 0;
  for (;;) {
    int code = Replaceable(target);
    void* h = nullptr;
    if (code == kOk) code = OpenHandle(target, request, &h);
    if (code == kOk) *old = h;
    if (code != kSharingViolation || waited >= kHolderWaitMs) return code;
    calls.Pause(kHolderIntervalMs);
    waited += kHolderIntervalMs;
  }
}

}  // namespace

int SwapCalls::SetAttributes(void* file, unsigned long attributes) {
  FILE_BASIC_INFO info{};  // times of 0 stay as they are
  info.FileAttributes = attributes;
  return SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info) != 0
             ? kOk
             : LastErrorCode();
}

int SwapCalls::DeleteOnClose(void* file, bool remove) {
  FILE_DISPOSITION_INFO info{};
  info.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info) != 0
             ? kOk
             : LastErrorCode();
}

int SwapCalls::Move(const std::wstring& from, const std::wstring& to) {
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0 ? kOk
                                                                               : LastErrorCode();
}

void SwapCalls::Pause(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

SwapCalls& SystemSwapCalls() {
  static SwapCalls calls;
  return calls;
}

namespace {

// The file's directory (ending with a separator) and the file in its long
// form, from a board path.
int ReplacedNames(std::string_view path, std::wstring* directory, std::wstring* target) {
  if (path.find('\0') != std::string_view::npos) return kInvalidName;
  std::wstring full;
  const int code = path.empty() ? kPathNotFound : FullWidePath(WideFromCp437(path), &full);
  if (code != kOk) return code;
  const std::size_t cut = full.find_last_of(L'\\');
  if (cut == std::wstring::npos || cut + 1 == full.size()) return kAccessDenied;  // a directory
  *directory = full.substr(0, cut + 1);
  *target = LongForm(full);
  return kOk;
}

}  // namespace

int ProbeReplace(std::string_view path, OpenMode mode, SwapCalls& calls) {
  std::wstring directory, target;
  int code = ReplacedNames(path, &directory, &target);
  if (code != kOk) return code;
  HANDLE old = nullptr;
  code = OpenOld(target, mode, calls, &old);
  if (code == kOk) CloseHandle(old);
  if (code != kFileNotFound) return code;
  // No old file: the temporary needs the directory.
  const DWORD attributes = GetFileAttributesW(LongForm(directory).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    code = LastErrorCode();
    return code == kFileNotFound ? kPathNotFound : code;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? kOk : kPathNotFound;
}

int ReplaceWhole(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file,
                 SwapCalls& calls) {
  file->reset();
  std::wstring directory, target;
  int code = ReplacedNames(path, &directory, &target);
  if (code != kOk) return code;

  HANDLE old = nullptr;
  DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;  // a new file's
  code = OpenOld(target, mode, calls, &old);
  if (code == kOk) {
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(old, &info) != 0) {
      attributes = info.dwFileAttributes & kKeptAttributes;
      if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
    }
  } else if (code != kFileNotFound) {
    return code;
  }

  HANDLE temporary = nullptr;
  std::wstring name;
  code = MakeTemporary(directory, mode, calls, &temporary, &name);
  if (code != kOk) {
    if (old != nullptr) CloseHandle(old);
    return code;
  }
  *file = std::make_unique<ReplacementFile>(temporary, old, attributes, target, std::move(name),
                                            calls);
  return kOk;
}

}  // namespace qdl::win32
