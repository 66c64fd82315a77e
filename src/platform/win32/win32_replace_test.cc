// Replacing a file whole: the old file untouched until the swap, its
// attributes kept, nothing left behind, a file another program holds kept
// as it was, and, whatever fails on the way, a whole banner (old or new)
// in the file's place.
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/errors.h"
#include "platform/win32/win32_open.h"
#include "platform/win32/win32_replace.h"
#include "win32_test_support.h"

namespace qdl::win32 {
namespace {

using qdl::testing::ReadFile;
using qdl::testing::WriteFile;

class Win32Replace : public Win32Test {
 protected:
  int Replace(std::string_view content, SwapCalls& calls = SystemSwapCalls()) {
    std::unique_ptr<OsFile> file;
    const int code = ReplaceWhole(banner_, kWriteShared, &file, calls);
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
// share mode excludes writing or only deletion: the replacement waits a
// few seconds, then gives up before anything is written, with the sharing
// code, and the old banner stays.
TEST_F(Win32Replace, AHeldFileIsWaitedOnThenKept) {
  std::unique_ptr<OsFile> file;
  EXPECT_EQ(platform_->Replace(Path("NODIR\\FL00001.ASC"), kWriteShared, &file), kPathNotFound);
  EXPECT_EQ(file, nullptr);
  WriteFile(banner_, "old");
  for (const DWORD share : {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
    SCOPED_TRACE(share);
    HANDLE reader = Hold(banner_, share);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(platform_->Replace(banner_, kWriteShared, &file), kSharingViolation);
    EXPECT_GE(GetTickCount64() - start, static_cast<ULONGLONG>(kHolderWaitMs));
    EXPECT_EQ(file, nullptr);
    CloseHandle(reader);
    EXPECT_EQ(ReadFile(banner_), "old");
    EXPECT_EQ(Entries(), 1);
  }
}

// A holder that lets go while the replacement waits: the banner is
// replaced.
TEST_F(Win32Replace, AHolderThatLetsGoInTimeIsWaitedFor) {
  WriteFile(banner_, "old");
  HANDLE reader = Hold(banner_, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  std::thread release([reader] {
    Sleep(kHolderIntervalMs * 3);
    CloseHandle(reader);
  });
  const int code = Replace("new");
  release.join();
  EXPECT_EQ(code, kOk);
  EXPECT_EQ(ReadFile(banner_), "new");
  EXPECT_EQ(Entries(), 1);
}

// A node that opens the banner after the replacement began and holds it
// (sharing reading and writing, but not deletion) through the swap: the
// swap is tried for a few seconds, then given up with the raw sharing
// code; the old banner stays and the temporary goes.
TEST_F(Win32Replace, AHolderThatComesDuringTheReplacementKeepsTheOldFile) {
  WriteFile(banner_, "old");
  std::unique_ptr<OsFile> file;
  ASSERT_EQ(platform_->Replace(banner_, kWriteShared, &file), kOk);
  std::size_t put = 0;
  ASSERT_EQ(file->Write("new", 3, &put), kOk);
  HANDLE reader = Hold(banner_, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(file->Close(), kSharingViolation);
  EXPECT_GE(GetTickCount64() - start, static_cast<ULONGLONG>(kHolderWaitMs));
  CloseHandle(reader);
  EXPECT_EQ(ReadFile(banner_), "old");
  EXPECT_EQ(Entries(), 1);
}

// The swap's calls as another program can make them fail: a scanner that
// holds the new file, a holder of the old one, ReplaceFile's own codes,
// the old banner taken away meanwhile, attributes that cannot be set.
class FailingSwap : public SwapCalls {
 public:
  int SetAttributes(void* file, unsigned long attributes) override {
    return attributes_code != kOk ? attributes_code : SwapCalls::SetAttributes(file, attributes);
  }
  int Move(const std::wstring& from, const std::wstring& to) override {
    ++moves;
    if (remove_target) DeleteFileW(to.c_str());
    if (failing_moves < 0 || moves <= failing_moves) return move_code;
    return SwapCalls::Move(from, to);
  }
  void Pause(int milliseconds) override { waited += milliseconds; }

  int attributes_code = kOk;
  int move_code = kOk;
  int failing_moves = 0;  // -1: every move fails
  bool remove_target = false;
  int moves = 0;
  int waited = 0;
};

TEST_F(Win32Replace, WhateverTheSwapMeetsAWholeBannerRemains) {
  struct Case {
    const char* what;
    int move_code, failing_moves;
    bool remove_target;
    int attributes_code;
    int closed;
    const char* banner;  // nullptr: there is none
    int entries;
    bool waited_long;
  };
  constexpr int kUnableToMove = ERROR_UNABLE_TO_MOVE_REPLACEMENT;
  const Case cases[] = {
      {"a holder that stays", kSharingViolation, -1, false, kOk, kSharingViolation, "old", 1, true},
      {"the old banner held open", kAccessDenied, -1, false, kOk, kSharingViolation, "old", 1, true},
      {"ReplaceFile's code", kUnableToMove, -1, false, kOk, kSharingViolation, "old", 1, true},
      {"a scanner that lets go", kSharingViolation, 3, false, kOk, kOk, "new", 1, false},
      {"another failure", kDiskFull, -1, false, kOk, kDiskFull, "old", 1, false},
      {"the old banner gone, then the move", kUnableToMove, 2, true, kOk, kOk, "new", 1, false},
      // The temporary, the only banner left, stays beside the empty place.
      {"the old banner gone for good", kUnableToMove, -1, true, kOk, kSharingViolation, nullptr, 1,
       true},
      {"attributes that cannot be set", kOk, 0, false, kWriteProtect, kWriteProtect, "old", 1,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(banner_, "old");
    FailingSwap calls;
    calls.move_code = c.move_code;
    calls.failing_moves = c.failing_moves;
    calls.remove_target = c.remove_target;
    calls.attributes_code = c.attributes_code;
    EXPECT_EQ(Replace("new", calls), c.closed);
    if (c.banner != nullptr) {
      EXPECT_EQ(ReadFile(banner_), c.banner);
      EXPECT_EQ(Attributes() & FILE_ATTRIBUTE_HIDDEN, 0u);
    } else {
      EXPECT_EQ(Attributes(), INVALID_FILE_ATTRIBUTES);
      for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        EXPECT_EQ(ReadFile(entry.path().string()), "new");
        DeleteFileW(entry.path().c_str());
      }
    }
    EXPECT_EQ(Entries(), c.banner != nullptr ? c.entries : 0);
    EXPECT_EQ(calls.waited >= kHolderWaitMs, c.waited_long) << calls.waited;
  }
}

}  // namespace
}  // namespace qdl::win32
