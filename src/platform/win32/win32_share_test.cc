// Share modes on Windows: Windows itself refuses an open that another
// open's share mode excludes, whether the other open is this program's or
// another program's handle (CreateFileA here); the waiting open tries
// again until the holder lets go.
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "host/board_files.h"
#include "platform/errors.h"
#include "run/run_reporter.h"
#include "share_cases.h"
#include "win32_test_support.h"

namespace qdl::win32 {
namespace {

using qdl::testing::ReadFile;
using qdl::testing::WriteFile;

class Win32Share : public Win32Test {
 protected:
  void SetUp() override { WriteFile(path_, "data"); }

  // Another program's open of the file.
  HANDLE Hold(DWORD access, DWORD share) const {
    return CreateFileA(path_.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
  }

  std::string path_ = Path("SHARED.DAT");
};

TEST_F(Win32Share, SecondOpenConflictsAsTheShareModesSay) {
  qdl::testing::ExpectShareCases(*platform_, path_);
}

TEST_F(Win32Share, AnotherProgramsHandleRefusesWhatItsShareModeExcludes) {
  // A node reading the file and letting others only read.
  HANDLE reader = Hold(GENERIC_READ, FILE_SHARE_READ);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  std::unique_ptr<OsFile> file;
  EXPECT_EQ(platform_->Open(path_, kReadShared, &file), kOk);
  EXPECT_EQ(platform_->Open(path_, kWriteShared, &file), kSharingViolation);
  EXPECT_EQ(platform_->OpenAppend(path_, 0x21, &file), kSharingViolation);
  // Create leaves a file that is there alone, held or not.
  EXPECT_EQ(platform_->Create(path_, kWriteShared, &file), kOk);
  EXPECT_EQ(file, nullptr);
  CloseHandle(reader);
  EXPECT_EQ(ReadFile(path_), "data");

  // And the program's own denials refuse the other program.
  ASSERT_EQ(platform_->OpenAppend(path_, 0x21, &file), kOk);
  EXPECT_EQ(Hold(GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  HANDLE reader_again = Hold(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
  EXPECT_NE(reader_again, INVALID_HANDLE_VALUE);
  CloseHandle(reader_again);
}

// The real platform with its pauses counted.
class CountingPauses : public PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;
  void Pause(int milliseconds) override {
    ++pauses;
    PlatformWrapper::Pause(milliseconds);
  }
  std::atomic<int> pauses{0};
};

TEST_F(Win32Share, AHeldFileIsWaitedOnUntilItIsReleased) {
  HANDLE holder = Hold(GENERIC_READ | GENERIC_WRITE, 0);  // denies everything
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  CountingPauses counting(platform_.get());
  Platform* previous = SetPlatform(&counting);
  std::atomic<bool> released{false}, finished{false};
  // The holder lets go once the open has had to wait.
  std::thread release([&] {
    while (counting.pauses < 2 && !finished) Sleep(1);
    released = true;
    CloseHandle(holder);
  });
  std::unique_ptr<OsFile> file;
  RunNews news;
  RunReporter reports(news);
  const int code = OpenFileWaiting(path_, kReadShared, 20, reports, &file);
  const bool released_first = released;
  finished = true;
  release.join();
  SetPlatform(previous);
  EXPECT_EQ(code, kOk);
  EXPECT_TRUE(released_first);
  EXPECT_GE(counting.pauses, 2);
  ASSERT_NE(file, nullptr);
  char buffer[8];
  std::size_t got = 0;
  ASSERT_EQ(file->Read(buffer, sizeof buffer, &got), kOk);
  EXPECT_EQ(std::string(buffer, got), "data");
}

}  // namespace
}  // namespace qdl::win32
