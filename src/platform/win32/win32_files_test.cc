// Files through the Win32 platform: opening, creating, reading, writing,
// cutting, searching, and the codes of what fails.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/win32/win32_calls.h"
#include "platform/win32/win32_error.h"
#include "win32_test_support.h"

namespace qdl::win32 {
namespace {

using qdl::testing::FullPathForm;
using qdl::testing::ReadFile;
using qdl::testing::WriteFile;

using Win32Files = Win32Test;

// The handles flushed, in order.
std::vector<void*>* g_flushed = nullptr;
int CountedFlush(void* file) {
  g_flushed->push_back(file);
  return SystemCalls().flush(file);
}

// A file appended to (the activity log) is on the disk once it is
// closed: one flush at its close, not one a write; a file only read is
// closed without one.
TEST_F(Win32Files, AnAppendedFileIsFlushedOnceAtItsClose) {
  std::vector<void*> flushed;
  g_flushed = &flushed;
  Win32Calls calls = SystemCalls();
  calls.flush = CountedFlush;
  const ScopedWin32Calls scoped(calls);
  const std::string path = Path("QDL1.LOG");
  WriteFile(path, "yesterday\r\n");
  std::unique_ptr<OsFile> file;
  ASSERT_EQ(platform_->OpenAppend(path, 0x21, &file), kOk);
  std::size_t put = 0;
  for (int line = 0; line < 3; ++line) ASSERT_EQ(file->Write("tonight\r\n", 9, &put), kOk);
  EXPECT_TRUE(flushed.empty());
  ASSERT_EQ(file->Close(), kOk);
  EXPECT_EQ(flushed.size(), 1u);
  EXPECT_EQ(ReadFile(path), "yesterday\r\ntonight\r\ntonight\r\ntonight\r\n");
  ASSERT_EQ(platform_->Open(path, kReadShared, &file), kOk);
  ASSERT_EQ(file->Close(), kOk);
  EXPECT_EQ(flushed.size(), 1u);
  // An output the operator names (a preview's page, the figures) is on
  // the disk before it takes its name's place.
  const std::string page = Path("TONIGHT.HTM");
  WriteFile(page, "yesterday's page");
  ASSERT_EQ(platform_->StartNamedFile(page, &file), kOk);
  ASSERT_EQ(file->Write("tonight's page", 14, &put), kOk);
  ASSERT_EQ(file->Close(), kOk);
  EXPECT_EQ(flushed.size(), 2u);
  EXPECT_EQ(ReadFile(page), "tonight's page");
  g_flushed = nullptr;
}

TEST_F(Win32Files, ReadWriteSeekSizeTruncateClose) {
  const std::string path = Path("DATA.DAT");
  std::unique_ptr<OsFile> file;
  ASSERT_EQ(platform_->Create(path, 0x42, &file), kOk);
  std::size_t put = 0, got = 0;
  ASSERT_EQ(file->Write("0123456789", 10, &put), kOk);
  EXPECT_EQ(put, 10u);
  std::uint64_t size = 0, end = 0;
  ASSERT_EQ(file->Seek(4), kOk);
  char buffer[16];
  ASSERT_EQ(file->Read(buffer, 3, &got), kOk);
  EXPECT_EQ(std::string(buffer, got), "456");
  // Cut: the position stays where it was, the size follows.
  ASSERT_EQ(file->Seek(2), kOk);
  ASSERT_EQ(file->Truncate(6), kOk);
  ASSERT_EQ(file->Size(&size), kOk);
  EXPECT_EQ(size, 6u);
  ASSERT_EQ(file->Read(buffer, sizeof buffer, &got), kOk);
  EXPECT_EQ(std::string(buffer, got), "2345");
  ASSERT_EQ(file->SeekEnd(&end), kOk);
  EXPECT_EQ(end, 6u);
  ASSERT_EQ(file->Read(buffer, sizeof buffer, &got), kOk);
  EXPECT_EQ(got, 0u);  // the end
  EXPECT_EQ(file->Seek(std::uint64_t{1} << 63), kInvalidParameter);
  EXPECT_EQ(file->Close(), kOk);
  EXPECT_EQ(file->Close(), kInvalidHandle);
  EXPECT_EQ(file->Read(buffer, 1, &got), kInvalidHandle);
  EXPECT_EQ(ReadFile(path), "012345");
}

TEST_F(Win32Files, AccessIsWhatTheModeGrants) {
  const std::string path = Path("DATA.DAT");
  WriteFile(path, "abc");
  std::unique_ptr<OsFile> file;
  char buffer[4];
  std::size_t got = 0, put = 0;
  ASSERT_EQ(platform_->Open(path, 0x40, &file), kOk);
  EXPECT_EQ(file->Write("x", 1, &put), kAccessDenied);
  ASSERT_EQ(platform_->Open(path, 0x41, &file), kOk);
  EXPECT_EQ(file->Read(buffer, 1, &got), kAccessDenied);
  EXPECT_EQ(file->Write("x", 1, &put), kOk);
  file.reset();
  EXPECT_EQ(ReadFile(path), "xbc");
}

// Every write of an appending file lands at the end, wherever the position
// was put.
TEST_F(Win32Files, AppendWritesAtTheEnd) {
  const std::string path = Path("QDL.LOG");
  WriteFile(path, "one\r\n");
  std::unique_ptr<OsFile> log;
  ASSERT_EQ(platform_->OpenAppend(path, 0x21, &log), kOk);
  std::size_t put = 0;
  ASSERT_EQ(log->Write("two\r\n", 5, &put), kOk);
  ASSERT_EQ(log->Seek(0), kOk);
  ASSERT_EQ(log->Write("three\r\n", 7, &put), kOk);
  ASSERT_EQ(log->Truncate(10), kOk);  // back to where it stood after "two"
  ASSERT_EQ(log->Write("four\r\n", 6, &put), kOk);
  log.reset();
  EXPECT_EQ(ReadFile(path), "one\r\ntwo\r\nfour\r\n");
}

// Create makes new files only: an existing file or directory is left
// alone and reported as made by another program.
TEST_F(Win32Files, CreateMakesOnlyNewFiles) {
  const std::string path = Path("FL00001.ASC");
  std::unique_ptr<OsFile> file;
  ASSERT_EQ(platform_->Create(path, 0x42, &file), kOk);
  ASSERT_NE(file, nullptr);
  file.reset();
  WriteFile(Path("lower.log"), "old");
  ASSERT_TRUE(CreateDirectoryA(Path("SUB").c_str(), nullptr));
  for (const std::string& there : {path, Path("LOWER.LOG"), Path("SUB")}) {
    EXPECT_EQ(platform_->Create(there, 0x42, &file), kOk) << there;
    EXPECT_EQ(file, nullptr) << there;
  }
  EXPECT_EQ(ReadFile(Path("lower.log")), "old");
}

TEST_F(Win32Files, FailuresKeepWindowsCodes) {
  ASSERT_TRUE(CreateDirectoryA(Path("SUB").c_str(), nullptr));
  const std::string nul("NUL\0.DAT", 8);
  std::unique_ptr<OsFile> file;
  struct Case {
    std::string path;
    int open, create;
  };
  const Case cases[] = {
      {Path("MISSING.DAT"), kFileNotFound, kOk},
      {Path("NODIR\\X.DAT"), kPathNotFound, kPathNotFound},
      {Path("SUB"), kAccessDenied, kOk},        // never opened as a file; there already
      {Path(nul), kInvalidName, kInvalidName},  // the OS would take "NUL"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(platform_->Open(c.path, 0x40, &file), c.open);
    EXPECT_EQ(platform_->OpenAppend(c.path, 0x21, &file), c.open);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(platform_->Create(c.path, 0x41, &file), c.create);
    file.reset();
  }
  EXPECT_EQ(platform_->Search(Path(nul)), kInvalidName);
  EXPECT_EQ(platform_->Replace(Path(nul), 0x41, &file), kInvalidName);
  std::string full;
  EXPECT_FALSE(platform_->FullPath(Path(nul), &full));
}

// A path that is not there is 3 however Windows says it: a directory on
// the way that is a file (FindFirstFile's ERROR_DIRECTORY; wine says 123
// there, CreateFile 3), an unreachable server or share.
TEST_F(Win32Files, PathsThatAreNotThereArePathNotFound) {
  for (const unsigned long error : {ERROR_PATH_NOT_FOUND, ERROR_DIRECTORY, ERROR_BAD_NETPATH,
                                    ERROR_BAD_NET_NAME}) {
    EXPECT_EQ(ErrorCode(error), kPathNotFound) << error;
  }
  EXPECT_EQ(ErrorCode(ERROR_INVALID_NAME), kInvalidName);
  WriteFile(Path("PLAIN.DAT"), "");
  std::unique_ptr<OsFile> file;
  EXPECT_EQ(platform_->Open(Path("PLAIN.DAT\\X.DAT"), kReadShared, &file), kPathNotFound);
}

// The board's names are code page 437: 0x8E is "Ä" on disk whatever the
// system's ANSI code page, and a name on disk comes back as the board's.
TEST_F(Win32Files, BoardNamesAreCodePage437) {
  const std::wstring wide_dir(dir_.begin(), dir_.end());
  std::unique_ptr<OsFile> file;
  ASSERT_EQ(platform_->Create(Path("\x8E" "RGER.DAT"), 0x42, &file), kOk);
  ASSERT_NE(file, nullptr);
  file.reset();
  EXPECT_NE(GetFileAttributesW((wide_dir + L"\\\u00C4RGER.DAT").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(platform_->Search(Path("\x8E" "*.DAT")), kOk);
  EXPECT_EQ(platform_->Open(Path("\x8E" "RGER.DAT"), kReadShared, &file), kOk);
  ASSERT_TRUE(CreateDirectoryW((wide_dir + L"\\\u00E9T\u00E9").c_str(), nullptr));
  ASSERT_TRUE(SetCurrentDirectoryW((wide_dir + L"\\\u00E9T\u00E9").c_str()));
  const std::string cwd = platform_->CurrentDirectory();
  std::string full;
  ASSERT_TRUE(platform_->FullPath("X.DAT", &full));
  SetCurrentDirectoryW(wide_dir.c_str());
  EXPECT_EQ(cwd, FullPathForm(dir_) + "\\\x82T\x82");
  EXPECT_EQ(full, cwd + "\\X.DAT");
}

TEST_F(Win32Files, SearchFindsEveryKindOfEntry) {
  WriteFile(Path("plain.dat"), "");
  WriteFile(Path("HIDDEN.DAT"), "");
  ASSERT_TRUE(SetFileAttributesA(Path("HIDDEN.DAT").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  ASSERT_TRUE(CreateDirectoryA(Path("AREA1").c_str(), nullptr));
  struct Case {
    std::string pattern;
    int code;
  };
  const Case cases[] = {
      {Path("PLAIN.DAT"), kOk},         {Path("hidden.dat"), kOk},
      {Path("AREA1"), kOk},             {Path("*.DAT"), kOk},
      {Path("PL??N.*"), kOk},           {Path("MISSING.DAT"), kFileNotFound},
      {Path("*.ZIP"), kFileNotFound},   {Path("NODIR\\*.*"), kPathNotFound},
      {Path("NODIR\\X.DAT"), kPathNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(platform_->Search(c.pattern), c.code) << c.pattern;
}

}  // namespace
}  // namespace qdl::win32
