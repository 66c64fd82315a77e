// Replacing a file whole: the old file untouched until the swap, its
// attributes kept, nothing left behind, and a file another program holds
// kept as it was.
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/errors.h"
#include "platform/win32/win32_replace.h"
#include "platform/win32/win32_test_support.h"

namespace qdl::win32 {
namespace {

using qdl::testing::ReadFile;
using qdl::testing::WriteFile;

class Win32Replace : public Win32Test {
 protected:
  int Replace(std::string_view content) {
    std::unique_ptr<OsFile> file;
    const int code = platform_->Replace(banner_, kWriteShared, &file);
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

// Another program's open of the banner.
HANDLE Hold(const std::string& path, DWORD share) {
  return CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

// A node that holds the banner so that it cannot be replaced, whether its
// share mode excludes writing or only deletion: the replacement waits
// about a second, then gives up before anything is written, with the
// sharing code, and the old banner stays.
TEST_F(Win32Replace, AHeldFileIsWaitedOnBrieflyThenKept) {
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
    EXPECT_GE(GetTickCount64() - start, static_cast<ULONGLONG>((kSwapAttempts - 1) * kSwapIntervalMs));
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
    Sleep(kSwapIntervalMs + kSwapIntervalMs / 2);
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
// swap is tried for a while, then given up.
TEST_F(Win32Replace, AHolderThatComesDuringTheReplacementKeepsTheOldFile) {
  WriteFile(banner_, "old");
  std::unique_ptr<OsFile> file;
  ASSERT_EQ(platform_->Replace(banner_, kWriteShared, &file), kOk);
  std::size_t put = 0;
  ASSERT_EQ(file->Write("new", 3, &put), kOk);
  HANDLE reader = Hold(banner_, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(file->Close(), kSharingViolation);
  CloseHandle(reader);
  EXPECT_EQ(ReadFile(banner_), "old");
  EXPECT_EQ(Entries(), 1);
}

}  // namespace
}  // namespace qdl::win32
