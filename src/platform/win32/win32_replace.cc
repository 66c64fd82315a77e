#include "platform/win32/win32_replace.h"

#include <windows.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/errors.h"
#include "platform/buffered_file.h"
#include "platform/win32/win32_calls.h"
#include "platform/win32/win32_error.h"
#include "platform/win32/win32_file.h"
#include "platform/win32/win32_open.h"

namespace qdl::win32 {

namespace {

constexpr int kNameAttempts = 100;  // temporary names tried before giving up

// The attributes a replacement takes over from the old file; the others
// (a reparse point's, a directory's, compression, read-only, which the
// replacement's open refused) are not the new file's to have. Nor is the
// old file's archive bit: a backup that cleared it has the old bytes, and
// the new ones are to be backed up (robocopy /M, an incremental backup),
// so a new banner always carries it.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The codes of a swap refused because another program holds the old file
// or the new one (ERROR_UNABLE_TO_* are ReplaceFile's for the same).
bool RefusedByHolder(int code) {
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
  void* probe = nullptr;
  const int code = Calls().create_file(target.c_str(), DELETE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, &probe);
  if (code == kOk) CloseHandle(probe);
  return code;
}

// Whether name is a temporary's: "~QDL", digits, "-", digits, ".TMP", the
// letters in either case.
bool TemporaryName(std::wstring_view name) {
  const auto letters = [&](std::size_t at, std::wstring_view upper) {
    if (name.size() < at + upper.size()) return false;
    for (std::size_t i = 0; i < upper.size(); ++i) {
      wchar_t c = name[at + i];
      if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
      if (c != upper[i]) return false;
    }
    return true;
  };
  const auto digits = [&](std::size_t* at) {
    const std::size_t from = *at;
    while (*at < name.size() && name[*at] >= L'0' && name[*at] <= L'9') ++*at;
    return *at > from;
  };
  std::size_t at = 4;
  if (!letters(0, L"~QDL") || !digits(&at) || !letters(at, L"-")) return false;
  ++at;
  return digits(&at) && letters(at, L".TMP") && at + 4 == name.size();
}

// A temporary that opens with no sharing at all has no writer (every
// writer holds its own open until the move): it is a killed run's, and
// goes. One that anybody holds stays.
void RemoveIfNobodys(const std::wstring& name) {
  void* h = nullptr;
  if (Calls().create_file(name.c_str(), DELETE, 0, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                          &h) != kOk) {
    return;
  }
  static_cast<void>(Calls().delete_on_close(h, true));
  CloseHandle(h);
}

// The killed runs' temporaries in directory (which ends with a
// separator), looked for once a run: one search of the directory, not one
// a banner.
void RemoveLeftovers(const std::wstring& directory) {
  static std::set<std::wstring> swept;
  if (!swept.insert(directory).second) return;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(LongForm(directory + L"~QDL*.TMP").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    // A long name is also matched by its short one: each is looked at again.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && TemporaryName(found.cFileName)) {
      RemoveIfNobodys(LongForm(directory + found.cFileName));
    }
  } while (FindNextFileW(search, &found) != 0);
  FindClose(search);
}

// Holds the old file open with the caller's share mode until the swap, so
// that no program opens it meanwhile in a way this one would refuse.
class ReplacementFile final : public Win32File {
 public:
  ReplacementFile(HANDLE temporary, HANDLE old, DWORD attributes, std::wstring target,
                  std::wstring temporary_name)
      : Win32File(temporary, /*append=*/false),
        old_(old),
        attributes_(attributes),
        target_(std::move(target)),
        temporary_name_(std::move(temporary_name)) {}

  // Without Close the temporary goes with its handle and the old file
  // stays; but dropped after a move that a holder refused while the old
  // file was gone (another program removed it), the temporary holds the
  // only banner there is, and stays.
  ~ReplacementFile() override {
    ReleaseOld();
    if (handle() != nullptr && old_gone_ && !StillThere(target_)) {
      static_cast<void>(Calls().delete_on_close(handle(), false));
    }
  }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  int Close() override {
    if (handle() == nullptr) return kInvalidHandle;
    ReleaseOld();
    const Win32Calls& calls = Calls();
    // While the mark holds, a kill leaves nothing behind: whatever takes
    // time comes first, once (a Close tried again after a holder refused
    // the move tries only the move), and the move is the next call once
    // the mark is off. The temporary stays hidden until it is the banner;
    // then it takes the banner's attributes, through its handle.
    int code = kOk;
    if (!flushed_) {
      code = calls.flush(handle());
      flushed_ = code == kOk;
    }
    if (code == kOk) code = calls.delete_on_close(handle(), false);
    if (code != kOk) {
      Discard();
      return code;
    }
    code = calls.move(temporary_name_.c_str(), target_.c_str());
    if (code == kOk) {
      // The new banner is in its place, whole; should its attributes not
      // take, it stays hidden, and the run says why.
      const int set = calls.set_attributes(handle(), attributes_);
      const int closed = Win32File::Close();
      return set != kOk ? set : closed;
    }
    const bool gone = !StillThere(target_);
    if (RefusedByHolder(code)) {
      // Marked again, the file is as it was before this Close.
      old_gone_ = gone;
      if (calls.delete_on_close(handle(), true) == kOk) return kHeldByAnother;
    }
    if (gone) {
      // The old file is gone: the temporary holds the only banner there
      // is, and stays.
      static_cast<void>(Win32File::Close());
    } else {
      Discard();
    }
    return RefusedByHolder(code) ? kSharingViolation : code;
  }

 private:
  // The temporary goes and the old file stays: marked again, closed, and
  // should the mark not hold, deleted by name.
  void Discard() {
    const bool marked = Calls().delete_on_close(handle(), true) == kOk;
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
  bool old_gone_ = false;  // when the last move was refused
  bool flushed_ = false;   // the bytes are on the disk
};

// Where no temporary can be made beside the old file or moved over it (an
// ACL that gives writing but not deletion, a folder that takes no new
// files, Controlled Folder Access): the old file written in place at
// Close through the handle already open (its share mode held), cut to its
// new length and flushed, its attributes as they were; or, where there is
// none, a new file made at the name. Dropped unclosed, the old file stays
// as it was, and a made one goes where the directory lets it.
class InPlaceFile final : public BufferedFile {
 public:
  InPlaceFile(HANDLE handle, std::wstring made) : handle_(handle), made_(std::move(made)) {}
  ~InPlaceFile() override {
    if (handle_ == nullptr) return;
    CloseHandle(handle_);
    if (!made_.empty()) DeleteFileW(made_.c_str());
  }
  InPlaceFile(const InPlaceFile&) = delete;
  InPlaceFile& operator=(const InPlaceFile&) = delete;

  int Close() override {
    if (closed_) return kInvalidHandle;
    closed_ = true;
    HANDLE h = std::exchange(handle_, nullptr);
    LARGE_INTEGER start{};
    int code = SetFilePointerEx(h, start, nullptr, FILE_BEGIN) != 0 ? kOk : LastFileErrorCode();
    std::size_t put = 0;
    if (code == kOk) code = WriteAll(h, bytes_.data(), bytes_.size(), &put, /*append=*/false);
    if (code == kOk && SetEndOfFile(h) == 0) code = LastFileErrorCode();
    if (code == kOk) code = Calls().flush(h);
    const int closed = CloseHandle(h) != 0 ? kOk : LastFileErrorCode();
    if (code != kOk && !made_.empty()) DeleteFileW(made_.c_str());
    return code != kOk ? code : closed;
  }

 private:
  HANDLE handle_;
  std::wstring made_;  // the name of a file made at the name, else empty
};

// Whether the entry at name is a directory (which no banner replaces).
bool IsDirectory(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A hidden temporary file in directory (which ends with a separator),
// made new so that nothing of another program's is ever overwritten, and
// marked to go with its handle.
int MakeTemporary(const std::wstring& directory, OpenMode mode, HANDLE* handle,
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
    code = Calls().delete_on_close(h, true);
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
// when nothing stands in the way of the swap: 0 with *old set, 2 when
// there is none, kHeldByAnother while another program holds it so that
// it cannot be replaced, or a code. Where its deletion is refused (5: an
// ACL, Controlled Folder Access) it is opened for writing in place
// (*in_place set); where that is refused too, kNotReplaceable.
int OpenOld(const std::wstring& target, OpenMode mode, HANDLE* old, bool* in_place) {
  HandleRequest request{mode, /*write=*/true};
  request.entry_itself = true;
  int code = Replaceable(target);
  const bool deletion_refused = code == kAccessDenied && !IsDirectory(target);
  void* h = nullptr;
  if (code == kOk || deletion_refused) code = OpenHandle(target, request, &h);
  if (code == kOk) {
    *old = h;
    *in_place = deletion_refused;
  }
  if (deletion_refused && code == kAccessDenied) return kNotReplaceable;
  return code == kSharingViolation ? kHeldByAnother : code;
}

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

int ProbeReplace(std::string_view path, OpenMode mode) {
  std::wstring directory, target;
  int code = ReplacedNames(path, &directory, &target);
  if (code != kOk) return code;
  HANDLE old = nullptr;
  bool in_place = false;
  code = OpenOld(target, mode, &old, &in_place);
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

int ReplaceWhole(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) {
  file->reset();
  std::wstring directory, target;
  int code = ReplacedNames(path, &directory, &target);
  if (code != kOk) return code;

  HANDLE old = nullptr;
  bool in_place = false;
  DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;  // a new file's
  code = OpenOld(target, mode, &old, &in_place);
  if (code == kOk) {
    unsigned long old_attributes = 0;
    if (Calls().get_attributes(old, &old_attributes) == kOk) {
      attributes |= old_attributes & kKeptAttributes;
    }
  } else if (code != kFileNotFound) {
    return code;
  }

  if (in_place) {
    *file = std::make_unique<InPlaceFile>(old, std::wstring());
    return kOk;
  }
  RemoveLeftovers(directory);
  HANDLE temporary = nullptr;
  std::wstring name;
  code = MakeTemporary(directory, mode, &temporary, &name);
  if (code == kAccessDenied) {
    // The folder takes no temporary: the old file written in place, or
    // where there is none, a new one made at the name.
    if (old != nullptr) {
      *file = std::make_unique<InPlaceFile>(old, std::wstring());
      return kOk;
    }
    HandleRequest request{mode, /*write=*/true, Disposition::kNew};
    request.entry_itself = true;
    void* made = nullptr;
    code = OpenHandle(target, request, &made);
    if (code == kOk) {
      *file = std::make_unique<InPlaceFile>(made, target);
      return kOk;
    }
    return code == kAccessDenied ? kNotReplaceable : code;
  }
  if (code != kOk) {
    if (old != nullptr) CloseHandle(old);
    return code;
  }
  *file = std::make_unique<ReplacementFile>(temporary, old, attributes, target, std::move(name));
  return kOk;
}

}  // namespace qdl::win32
