// Replacing a file whole: the old file untouched until the swap, its
// attributes kept, nothing left behind, a file another program holds kept
// as it was, and, whatever fails on the way, a whole banner (old or new)
// in the file's place.
#include <windows.h>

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

TEST_F(Win32Replace, ANewFileAndAReplacedOneKeepTheirAttributes) {
  ASSERT_EQ(Replace("first"), kOk);
  EXPECT_EQ(ReadFile(banner_), "first");
  EXPECT_EQ(Attributes() & FILE_ATTRIBUTE_HIDDEN, 0u);
  ASSERT_TRUE(SetFileAttributesA(banner_.c_str(), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_EQ(Replace("second"), kOk);
  EXPECT_EQ(ReadFile(banner_), "second");
  EXPECT_EQ(Attributes(), static_cast<DWORD>(FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(Entries(), 1);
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
};
SwapFaults* g_faults = nullptr;

void Note(const char* call) {
  g_faults->calls.push_back(std::string(call) + (g_faults->marked ? " (marked)" : ""));
}

int FaultySetAttributes(void* file, unsigned long attributes) {
  Note("attributes");
  if (g_faults->attributes_code != kOk) return g_faults->attributes_code;
  return SystemCalls().set_attributes(file, attributes);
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
  const Win32Calls calls_{SystemCalls().create_file, FaultySetAttributes, FaultyDeleteOnClose,
                          FaultyFlush, FaultyMove};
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
      {"attributes that cannot be set", kOk, 0, false, kWriteProtect, kOk, kWriteProtect, "old"},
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
      EXPECT_EQ(Attributes() & FILE_ATTRIBUTE_HIDDEN, 0u);
      EXPECT_EQ(Entries(), 1);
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
// handle: everything that takes time (the attributes, the flush that puts
// the bytes on the disk before the new file takes the old one's place,
// the wait for a holder) happens while the mark holds, and only the move
// itself comes after the mark is taken off.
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
    std::vector<std::string> expected;
    for (int i = 0; i <= failing_moves; ++i) {
      expected.insert(expected.end(), {"attributes (marked)", "flush (marked)", "move"});
    }
    EXPECT_EQ(faults.calls, expected);
    EXPECT_EQ(ReadFile(banner_), "new");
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
  const std::string others[] = {Path("~QDLX-1.TMP"), Path("~QDL1-1.TMP.BAK"), Path("~QDL1-.TMP")};
  for (const std::string& other : others) WriteFile(other, "mine");
  ASSERT_TRUE(CreateDirectoryA(Path("~QDL2-2.TMP").c_str(), nullptr));
  ASSERT_EQ(Replace("banner"), kOk);
  EXPECT_FALSE(qdl::testing::Exists(leftover));
  EXPECT_EQ(Entries(), 6);  // the banner, the live one, the three others and the directory
  CloseHandle(writer);
  EXPECT_EQ(ReadFile(live), "new");
  for (const std::string& other : others) EXPECT_EQ(ReadFile(other), "mine");
}

}  // namespace
}  // namespace qdl::win32
