// Replacing a file whole: the old file untouched until the swap, its
// attributes kept, nothing left behind, a file another program holds kept
// as it was, and, whatever fails on the way, a whole banner (old or new)
// in the file's place.
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/win32/win32_calls.h"
#include "platform/win32/win32_open.h"
#include "platform/win32/win32_replace.h"
#include "win32_test_support.h"

namespace qdl::win32 {
namespace {

using qdl::testing::ReadFile;
using qdl::testing::WriteFile;

class Win32Replace : public Win32Test {
 protected:
  int Replace(std::string_view content) {
    std::unique_ptr<OsFile> file;
    const int code = ReplaceWhole(banner_, kWriteShared, &file);
    if (code != kOk) return code;
    std::size_t put = 0;
    EXPECT_EQ(file->Write(content.data(), content.size(), &put), kOk);
    return file->Close();
  }

  // The names in the directory: the banner alone, no temporary.
  int Entries() const {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      static_cast<void>(entry);
      ++n;
    }
    return n;
  }

  DWORD Attributes() const { return GetFileAttributesA(banner_.c_str()); }

  std::string banner_ = Path("FL00001.ASC");
};

// A new banner is visible and to be backed up (ARCHIVE); a replaced one
// keeps what the operator gave the old one (hidden, system) and carries
// ARCHIVE again after a backup cleared it.
TEST_F(Win32Replace, ANewFileAndAReplacedOneKeepTheirAttributes) {
  ASSERT_EQ(Replace("first"), kOk);
  EXPECT_EQ(ReadFile(banner_), "first");
  EXPECT_EQ(Attributes(), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  for (const DWORD kept : {DWORD{FILE_ATTRIBUTE_SYSTEM}, DWORD{FILE_ATTRIBUTE_HIDDEN}}) {
    SCOPED_TRACE(kept);
    ASSERT_TRUE(SetFileAttributesA(banner_.c_str(), kept));  // the archive bit cleared
    ASSERT_EQ(Replace("second"), kOk);
    EXPECT_EQ(ReadFile(banner_), "second");
    EXPECT_EQ(Attributes(), kept | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(Entries(), 1);
  }
}

TEST_F(Win32Replace, TheOldFileStaysUntilCloseAndWithoutCloseNothingChanges) {
  WriteFile(banner_, "old");
  {
    std::unique_ptr<OsFile> file;
    ASSERT_EQ(platform_->Replace(banner_, kWriteShared, &file), kOk);
    std::size_t put = 0;
    ASSERT_EQ(file->Write("new", 3, &put), kOk);
    EXPECT_EQ(ReadFile(banner_), "old");
    EXPECT_EQ(Entries(), 2);  // the hidden temporary beside it
  }
  EXPECT_EQ(ReadFile(banner_), "old");
  EXPECT_EQ(Entries(), 1);
}

// Board paths are code page 437 and of any length: 0x8E is the board's
// "Ä", whatever the system's ANSI code page, and a path beyond MAX_PATH
// (the hidden name longer still) is replaced like any other.
TEST_F(Win32Replace, NamesInCodePage437AndBeyondMaxPath) {
  std::wstring deep;
  ASSERT_EQ(FullWidePath(WideFromCp437(dir_), &deep), kOk);
  while (deep.size() < MAX_PATH + 20) {
    deep += L"\\SUBDIRECTORY";
    ASSERT_TRUE(CreateDirectoryW(LongForm(deep).c_str(), nullptr));
  }
  const std::string deep_board = Cp437FromWide(deep);
  for (const std::string& path : {Path("\x8E" "1.ASC"), deep_board + "\\FL00001.ASC"}) {
    SCOPED_TRACE(path);
    for (const char* content : {"first", "second"}) {
      std::unique_ptr<OsFile> file;
      ASSERT_EQ(platform_->Replace(path, kWriteShared, &file), kOk);
      std::size_t put = 0;
      ASSERT_EQ(file->Write(content, 5, &put), kOk);
      ASSERT_EQ(file->Close(), kOk);
    }
    EXPECT_EQ(platform_->Search(path), kOk);
  }
  EXPECT_NE(GetFileAttributesW((WideFromCp437(dir_) + L"\\\u00C41.ASC").c_str()),
            INVALID_FILE_ATTRIBUTES);
  std::unique_ptr<OsFile> file;
  ASSERT_EQ(platform_->Open(deep_board + "\\FL00001.ASC", kReadShared, &file), kOk);
  char buffer[8];
  std::size_t got = 0;
  ASSERT_EQ(file->Read(buffer, sizeof buffer, &got), kOk);
  EXPECT_EQ(std::string(buffer, got), "secon");
}

// Another program's open of the banner.
HANDLE Hold(const std::string& path, DWORD share) {
  return CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

// A node that holds the banner so that it cannot be replaced, whether its
// share mode excludes writing or only deletion: Replace gives up at once,
// before anything is written, with kHeldByAnother (the caller waits), and
// the old banner stays; once the holder lets go, it is replaced.
TEST_F(Win32Replace, AHeldFileIsRefusedUntilItsHolderLetsGo) {
  std::unique_ptr<OsFile> file;
  EXPECT_EQ(platform_->Replace(Path("NODIR\\FL00001.ASC"), kWriteShared, &file), kPathNotFound);
  EXPECT_EQ(file, nullptr);
  for (const DWORD share : {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
    SCOPED_TRACE(share);
    WriteFile(banner_, "old");
    HANDLE reader = Hold(banner_, share);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform_->Replace(banner_, kWriteShared, &file), kHeldByAnother);
    EXPECT_EQ(file, nullptr);
    CloseHandle(reader);
    EXPECT_EQ(ReadFile(banner_), "old");
    EXPECT_EQ(Entries(), 1);
    EXPECT_EQ(Replace("new"), kOk);
    EXPECT_EQ(ReadFile(banner_), "new");
  }
}

// A preview asks whether a banner could be replaced: the answer is the
// code ReplaceWhole gives, and asking makes, writes and holds nothing.
TEST_F(Win32Replace, AProbeMeetsWhatAReplacementMeetsAndMakesNothing) {
  WriteFile(Path("FILE.TXT"), "a file");
  ASSERT_TRUE(CreateDirectoryA(Path("DIR.ASC").c_str(), nullptr));
  WriteFile(banner_, "old");
  HANDLE reader = nullptr;
  const struct Case {
    std::string path;
    DWORD held;  // the share mode of another program's open, or 0 for none
    int code;
  } cases[] = {
      {banner_, 0, kOk},
      {Path("FL00002.ASC"), 0, kOk},
      {Path("DIR.ASC"), 0, kAccessDenied},
      {banner_, FILE_SHARE_READ, kHeldByAnother},
      {banner_, FILE_SHARE_READ | FILE_SHARE_WRITE, kHeldByAnother},
      {Path("NODIR\\FL00001.ASC"), 0, kPathNotFound},
      {Path("FILE.TXT\\FL00001.ASC"), 0, kPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " held " + std::to_string(c.held));
    if (c.held != 0) {
      reader = Hold(c.path, c.held);
      ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    }
    EXPECT_EQ(ProbeReplace(c.path, kWriteShared), c.code);
    EXPECT_EQ(Entries(), 3);  // nothing made
    EXPECT_EQ(ReadFile(banner_), "old");
    std::unique_ptr<OsFile> file;
    EXPECT_EQ(ReplaceWhole(c.path, kWriteShared, &file), c.code);
    file.reset();
    if (c.held != 0) CloseHandle(reader);
  }
  // Nothing of the probe's own holds the banner afterwards.
  ASSERT_EQ(ProbeReplace(banner_, kWriteShared), kOk);
  ASSERT_EQ(Replace("new"), kOk);
  EXPECT_EQ(ReadFile(banner_), "new");
}

// A node that opens the banner after the replacement began and holds it
// (sharing reading and writing, but not deletion) through the swap: Close
// gives up at once with kHeldByAnother and leaves the new file as it was,
// so that it can be closed again once the holder lets go; dropped
// instead, it goes and the old banner stays.
TEST_F(Win32Replace, AHolderThatComesDuringTheReplacementKeepsTheOldFile) {
  for (const bool let_go : {true, false}) {
    SCOPED_TRACE(let_go);
    WriteFile(banner_, "old");
    std::unique_ptr<OsFile> file;
    ASSERT_EQ(platform_->Replace(banner_, kWriteShared, &file), kOk);
    std::size_t put = 0;
    ASSERT_EQ(file->Write("new", 3, &put), kOk);
    HANDLE reader = Hold(banner_, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(file->Close(), kHeldByAnother);
    EXPECT_EQ(file->Close(), kHeldByAnother);
    // Meanwhile the new file stays hidden: dir lists the old banner alone.
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      if (entry.path().filename() == "FL00001.ASC") continue;
      EXPECT_NE(GetFileAttributesW(entry.path().c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u) << entry.path();
    }
    CloseHandle(reader);
    EXPECT_EQ(ReadFile(banner_), "old");
    EXPECT_EQ(Entries(), 2);
    if (let_go) {
      EXPECT_EQ(file->Close(), kOk);
      EXPECT_EQ(ReadFile(banner_), "new");
    }
    file.reset();
    EXPECT_EQ(ReadFile(banner_), let_go ? "new" : "old");
    EXPECT_EQ(Entries(), 1);
  }
}

// The swap's calls as another program, the network or the disk can make
// them fail, each call written down with whether the new file was then
// marked to go with its handle.
struct SwapFaults {
  int attributes_code = kOk;
  int flush_code = kOk;
  int move_code = kOk;
  int failing_moves = 0;  // -1: every move fails
  bool remove_target = false;
  int moves = 0;
  bool marked = false;
  std::vector<std::string> calls;  // "attributes", "flush", "move", each "(marked)" or not
  unsigned long old_attributes = 0;  // what the old file has, when not 0
  std::vector<unsigned long> set_attributes;  // what the new file was given
};
SwapFaults* g_faults = nullptr;

void Note(const char* call) {
  g_faults->calls.push_back(std::string(call) + (g_faults->marked ? " (marked)" : ""));
}

int FaultySetAttributes(void* file, unsigned long attributes) {
  Note("attributes");
  g_faults->set_attributes.push_back(attributes);
  if (g_faults->attributes_code != kOk) return g_faults->attributes_code;
  return SystemCalls().set_attributes(file, attributes);
}

// The old file's attributes as a backup leaves them (wine shows every
// file with ARCHIVE), when the case says so.
int FaultyGetAttributes(void* file, unsigned long* attributes) {
  const int code = SystemCalls().get_attributes(file, attributes);
  if (code == kOk && g_faults->old_attributes != 0) *attributes = g_faults->old_attributes;
  return code;
}

int FaultyDeleteOnClose(void* file, bool remove) {
  const int code = SystemCalls().delete_on_close(file, remove);
  if (code == kOk) g_faults->marked = remove;
  return code;
}

int FaultyFlush(void* file) {
  Note("flush");
  return g_faults->flush_code != kOk ? g_faults->flush_code : SystemCalls().flush(file);
}

int FaultyMove(const wchar_t* from, const wchar_t* to) {
  Note("move");
  ++g_faults->moves;
  if (g_faults->remove_target) DeleteFileW(to);
  if (g_faults->failing_moves < 0 || g_faults->moves <= g_faults->failing_moves) {
    return g_faults->move_code;
  }
  return SystemCalls().move(from, to);
}

class FaultySwap {
 public:
  explicit FaultySwap(SwapFaults* faults) { g_faults = faults; }
  ~FaultySwap() { g_faults = nullptr; }
  FaultySwap(const FaultySwap&) = delete;
  FaultySwap& operator=(const FaultySwap&) = delete;

 private:
  const Win32Calls calls_ = [] {
    Win32Calls calls = SystemCalls();
    calls.set_attributes = FaultySetAttributes;
    calls.get_attributes = FaultyGetAttributes;
    calls.delete_on_close = FaultyDeleteOnClose;
    calls.flush = FaultyFlush;
    calls.move = FaultyMove;
    return calls;
  }();
  ScopedWin32Calls scoped_{calls_};
};

// Whatever the swap meets, a whole banner remains: the old one or the new
// one, never a hidden one. A holder (of the old banner or the new one) is
// met as often as Close is tried, the file as it was each time.
TEST_F(Win32Replace, WhateverTheSwapMeetsAWholeBannerRemains) {
  struct Case {
    const char* what;
    int move_code, failing_moves;
    bool remove_target;
    int attributes_code, flush_code;
    int closed;           // the last Close's code
    const char* banner;   // nullptr: there is none
    bool hidden = false;  // the banner is
  };
  constexpr int kUnableToMove = ERROR_UNABLE_TO_MOVE_REPLACEMENT;
  constexpr int kCloses = 4;  // a refused Close is tried this often, then the file dropped
  const Case cases[] = {
      {"a holder that stays", kSharingViolation, -1, false, kOk, kOk, kHeldByAnother, "old"},
      {"the old banner held open", kAccessDenied, -1, false, kOk, kOk, kHeldByAnother, "old"},
      {"ReplaceFile's code", kUnableToMove, -1, false, kOk, kOk, kHeldByAnother, "old"},
      {"a scanner that lets go", kSharingViolation, 3, false, kOk, kOk, kOk, "new"},
      {"another failure", kDiskFull, -1, false, kOk, kOk, kDiskFull, "old"},
      {"the old banner gone, then the move", kUnableToMove, 2, true, kOk, kOk, kOk, "new"},
      // The temporary, the only banner left, stays beside the empty place.
      {"the old banner gone for good", kUnableToMove, -1, true, kOk, kOk, kHeldByAnother, nullptr},
      // Set once the new banner is in its place: it stays hidden, and Close says why.
      {"attributes that cannot be set", kOk, 0, false, kWriteProtect, kOk, kWriteProtect, "new", true},
      {"a flush that fails", kOk, 0, false, kOk, kGeneralFailure, kGeneralFailure, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(banner_, "old");
    SwapFaults faults;
    faults.move_code = c.move_code;
    faults.failing_moves = c.failing_moves;
    faults.remove_target = c.remove_target;
    faults.attributes_code = c.attributes_code;
    faults.flush_code = c.flush_code;
    {
      const FaultySwap swap(&faults);
      std::unique_ptr<OsFile> file;
      ASSERT_EQ(ReplaceWhole(banner_, kWriteShared, &file), kOk);
      std::size_t put = 0;
      ASSERT_EQ(file->Write("new", 3, &put), kOk);
      int code = file->Close();
      for (int i = 1; i < kCloses && code == kHeldByAnother; ++i) code = file->Close();
      EXPECT_EQ(code, c.closed);
    }
    if (c.banner != nullptr) {
      EXPECT_EQ(ReadFile(banner_), c.banner);
      EXPECT_EQ((Attributes() & FILE_ATTRIBUTE_HIDDEN) != 0, c.hidden);
      EXPECT_EQ(Entries(), 1);
      if (c.hidden) {
        ASSERT_TRUE(SetFileAttributesA(banner_.c_str(), FILE_ATTRIBUTE_NORMAL));
      }
    } else {
      EXPECT_EQ(Attributes(), INVALID_FILE_ATTRIBUTES);
      EXPECT_EQ(Entries(), 1);
      for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        EXPECT_EQ(ReadFile(entry.path().string()), "new");
        DeleteFileW(entry.path().c_str());
      }
    }
  }
}

// A kill leaves nothing while the new file is marked to go with its
// handle: everything that takes time (the flush that puts the bytes on
// the disk before the new file takes the old one's place, the wait for a
// holder) happens while the mark holds, and only the move itself comes
// after the mark is taken off. The flush is made once, however often a
// holder refuses the move; the attributes are set once the new file is
// the banner, so that it is hidden until then.
TEST_F(Win32Replace, OnlyTheMoveComesAfterTheMarkIsOff) {
  for (const int failing_moves : {0, 2}) {
    SCOPED_TRACE(failing_moves);
    WriteFile(banner_, "old");
    SwapFaults faults;
    faults.move_code = kSharingViolation;
    faults.failing_moves = failing_moves;
    const FaultySwap swap(&faults);
    std::unique_ptr<OsFile> file;
    ASSERT_EQ(ReplaceWhole(banner_, kWriteShared, &file), kOk);
    std::size_t put = 0;
    ASSERT_EQ(file->Write("new", 3, &put), kOk);
    EXPECT_TRUE(faults.marked);
    int code = kHeldByAnother;
    while (code == kHeldByAnother) {
      EXPECT_TRUE(faults.marked);  // as a holder is waited for
      code = file->Close();
    }
    EXPECT_EQ(code, kOk);
    std::vector<std::string> expected{"flush (marked)"};
    for (int i = 0; i <= failing_moves; ++i) expected.push_back("move");
    expected.push_back("attributes");
    EXPECT_EQ(faults.calls, expected);
    EXPECT_EQ(ReadFile(banner_), "new");
  }
}

// The new banner is to be backed up whatever the old one was: a backup
// that cleared the old one's archive bit (robocopy /M) has the old bytes.
// What the operator gave the old banner (hidden, system) stays; what a
// replacement cannot have (read-only, a directory's) does not come along.
TEST_F(Win32Replace, ANewBannerCarriesTheArchiveBit) {
  const struct {
    unsigned long old, given;
  } cases[] = {
      {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_ARCHIVE},
      {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
      {FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.old);
    WriteFile(banner_, "old");
    SwapFaults faults;
    faults.old_attributes = c.old;
    const FaultySwap swap(&faults);
    ASSERT_EQ(Replace("new"), kOk);
    EXPECT_EQ(faults.set_attributes, std::vector<unsigned long>{c.given});
  }
}

// A killed run's temporary (one that opens with no sharing: no writer
// holds it) goes with the first replacement in its directory; a live
// writer's stays, and so does whatever only looks like one.
TEST_F(Win32Replace, ALaterRunRemovesATemporaryNobodyHolds) {
  const std::string leftover = Path("~qdl4000000-7.tmp");
  WriteFile(leftover, "new");
  ASSERT_TRUE(SetFileAttributesA(leftover.c_str(), FILE_ATTRIBUTE_HIDDEN));
  const std::string live = Path("~QDL4000001-0.TMP");
  WriteFile(live, "new");
  HANDLE writer = CreateFileA(live.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  const std::string others[] = {Path("~QDLX-1.TMP"), Path("~QDL1-1.TMP.BAK"), Path("~QDL1-.TMP"),
                                Path("~QDL1-1.TMP.TMP")};
  for (const std::string& other : others) WriteFile(other, "mine");
  ASSERT_TRUE(CreateDirectoryA(Path("~QDL2-2.TMP").c_str(), nullptr));
  ASSERT_EQ(Replace("banner"), kOk);
  EXPECT_FALSE(qdl::testing::Exists(leftover));
  EXPECT_EQ(Entries(), 7);  // the banner, the live one, the four others and the directory
  CloseHandle(writer);
  EXPECT_EQ(ReadFile(live), "new");
  for (const std::string& other : others) EXPECT_EQ(ReadFile(other), "mine");
}

// A folder whose ACL gives the nightly account writing but not deletion
// ("Write" without "Modify"), or one that takes no new files: every open
// that asks for DELETE is refused with 5, as is, with writable false, an
// open of the banner for writing.
struct Refusals {
  bool writable = true;
};
Refusals* g_refusals = nullptr;

int RefusingCreateFile(const wchar_t* name, unsigned long access, unsigned long share,
                       unsigned long creation, unsigned long flags, void** handle) {
  *handle = nullptr;
  if ((access & DELETE) != 0) return kAccessDenied;
  if ((access & GENERIC_WRITE) != 0 && !g_refusals->writable) return kAccessDenied;
  return SystemCalls().create_file(name, access, share, creation, flags, handle);
}

class RefusingFolder {
 public:
  explicit RefusingFolder(Refusals* refusals) { g_refusals = refusals; }
  ~RefusingFolder() { g_refusals = nullptr; }
  RefusingFolder(const RefusingFolder&) = delete;
  RefusingFolder& operator=(const RefusingFolder&) = delete;

 private:
  const Win32Calls calls_ = [] {
    Win32Calls calls = SystemCalls();
    calls.create_file = RefusingCreateFile;
    return calls;
  }();
  ScopedWin32Calls scoped_{calls_};
};

// The file's identity on its volume: the same file written in place, or
// another one put in its place.
std::uint64_t FileIndex(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  if (h != INVALID_HANDLE_VALUE) {
    GetFileInformationByHandle(h, &info);
    CloseHandle(h);
  }
  return (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
}

// Where neither a temporary nor a move can be had, the old banner is
// written in place (cut to the new length, its attributes as they were,
// nothing left beside it), and a new one made at its name; dropped
// unclosed, the old one stays as it was and a made one goes. Where the
// banner may not be written either, nothing changes and the refusal is
// one the run reports (kNotReplaceable), the probe's too.
TEST_F(Win32Replace, WithoutDeletionTheBannerIsWrittenInPlace) {
  Refusals refusals;
  const RefusingFolder folder(&refusals);
  WriteFile(banner_, "yesterday's longer banner");
  ASSERT_TRUE(SetFileAttributesA(banner_.c_str(), FILE_ATTRIBUTE_HIDDEN));
  const std::uint64_t index = FileIndex(banner_);
  EXPECT_EQ(ProbeReplace(banner_, kWriteShared), kOk);
  ASSERT_EQ(Replace("new"), kOk);
  EXPECT_EQ(ReadFile(banner_), "new");
  EXPECT_EQ(FileIndex(banner_), index);
  EXPECT_NE(Attributes() & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(Entries(), 1);
  {
    std::unique_ptr<OsFile> dropped;
    ASSERT_EQ(ReplaceWhole(banner_, kWriteShared, &dropped), kOk);
    std::size_t put = 0;
    ASSERT_EQ(dropped->Write("lost", 4, &put), kOk);
  }
  EXPECT_EQ(ReadFile(banner_), "new");

  const std::string fresh = Path("FL00002.ASC");
  {
    std::unique_ptr<OsFile> dropped;
    ASSERT_EQ(ReplaceWhole(fresh, kWriteShared, &dropped), kOk);
  }
  EXPECT_FALSE(qdl::testing::Exists(fresh));
  std::unique_ptr<OsFile> file;
  ASSERT_EQ(ReplaceWhole(fresh, kWriteShared, &file), kOk);
  std::size_t put = 0;
  ASSERT_EQ(file->Write("made", 4, &put), kOk);
  ASSERT_EQ(file->Close(), kOk);
  EXPECT_EQ(ReadFile(fresh), "made");
  EXPECT_EQ(Entries(), 2);

  refusals.writable = false;
  EXPECT_EQ(ProbeReplace(banner_, kWriteShared), kNotReplaceable);
  EXPECT_EQ(ReplaceWhole(banner_, kWriteShared, &file), kNotReplaceable);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(ReadFile(banner_), "new");
  EXPECT_EQ(ReplaceWhole(Path("FL00003.ASC"), kWriteShared, &file), kNotReplaceable);
  EXPECT_EQ(Entries(), 2);
}

}  // namespace
}  // namespace qdl::win32
