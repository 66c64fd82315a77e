// Board paths on a disk whose names are in mixed case.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "platform/errors.h"
#include "platform/posix/index_store.h"
#include "platform/posix/system_calls.h"
#include "platform/system.h"
#include "posix_test_support.h"

namespace qdl::posix {
namespace {

using testing::Listing;
using testing::MakeDir;
using testing::ReadAll;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

class PosixPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDir(root_ / "bbs/Area1");
    MakeDir(root_ / "bbs/AREA2");
    MakeDir(root_ / "Empty");
    WriteFile(root_ / "bbs/Area1/files.bbs", "area1 list");
    WriteFile(root_ / "bbs/Area1/Files.Bak", "area1 backup");
    WriteFile(root_ / "bbs/Area1/.hidden", "");
    WriteFile(root_ / "bbs/AREA2/FILES.BBS", "area2 list");
    WriteFile(root_ / "FOO", "upper");
    WriteFile(root_ / "foo", "lower");
    platform_ = testing::MakeTestPlatform();
  }

  // The board's way of writing a path below the temporary root.
  std::string Board(const char* path) const { return root_.path() + "\\" + path; }

  // The code of an Open, and what the file holds when it opened.
  std::pair<int, std::string> OpenAndRead(const std::string& path) {
    std::unique_ptr<OsFile> file;
    const int code = platform_->Open(path, 0x40, &file);
    return {code, file ? ReadAll(*file) : std::string()};
  }

  TempDir root_;
  testing::ScopedEnv drive_t_{"QDL_DRIVE_T", root_.path().c_str()};
  testing::ScopedEnv drive_q_{"QDL_DRIVE_Q", nullptr};
  std::unique_ptr<Platform> platform_;
};

TEST_F(PosixPaths, OpenFindsNamesWhateverTheirCase) {
  struct Case {
    std::string path;
    int code;
    const char* content;
  };
  const Case cases[] = {
      {Board("BBS\\AREA1\\FILES.BBS"), kOk, "area1 list"},
      {Board("bbs/Area1/files.bbs"), kOk, "area1 list"},
      {Board("Bbs\\\\area1\\.\\Files.bbs"), kOk, "area1 list"},
      {Board("BBS\\AREA1\\..\\AREA2\\FILES.BBS"), kOk, "area2 list"},
      {Board("BBS\\AREA2\\files.bbs"), kOk, "area2 list"},
      {Board("FOO"), kOk, "upper"},  // exact name first
      {Board("foo"), kOk, "lower"},
      {Board("Foo"), kOk, "upper"},
      {"T:\\BBS\\AREA1\\FILES.BAK", kOk, "area1 backup"},
      {"t:bbs/area2/FILES.BBS", kOk, "area2 list"},
      {"Q:\\BBS\\AREA1\\FILES.BBS", kPathNotFound, ""},  // drive without a mapping
      {Board("BBS\\AREA1\\NOPE.BBS"), kFileNotFound, ""},
      {Board("BBS\\NOPE\\FILES.BBS"), kPathNotFound, ""},
      {Board("BBS\\AREA1\\FILES.BBS\\X"), kPathNotFound, ""},  // a file on the way
      {Board("BBS\\AREA1"), kAccessDenied, ""},                 // a directory is no file
      {Board("BBS\\AREA1\\"), kAccessDenied, ""},
  };
  // Twice: the second round goes through what the first one cached.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      const auto [code, content] = OpenAndRead(c.path);
      EXPECT_EQ(code, c.code) << c.path << " round " << round;
      EXPECT_EQ(content, c.content) << c.path << " round " << round;
    }
  }
}

// A directory whose listing fails (an I/O error on the disk) is one that
// cannot be listed: the name as written is all there is to try, so the
// exact name still reaches its file and a name in another case is not
// found; nothing of the failed listing is kept, and once the disk reads
// again the name in any case is found.
TEST_F(PosixPaths, ADirectoryThatCannotBeReadLeavesTheNameAsWritten) {
  const std::string other_case = Board("BBS\\AREA1\\FILES.BBS");
  const std::string exact = Board("bbs\\Area1\\files.bbs");
  {
    ScopedSystemCalls calls;
    calls->readdir = [](DIR*) -> dirent* {
      errno = EIO;
      return nullptr;
    };
    EXPECT_EQ(OpenAndRead(exact), (std::pair<int, std::string>{kOk, "area1 list"}));
    EXPECT_EQ(OpenAndRead(other_case).first, kPathNotFound);
    EXPECT_EQ(platform_->Search(other_case), kPathNotFound);
  }
  EXPECT_EQ(OpenAndRead(other_case), (std::pair<int, std::string>{kOk, "area1 list"}));
}

TEST_F(PosixPaths, SearchTellsMissingNameFromMissingDirectory) {
  struct Case {
    const char* pattern;
    int code;
  };
  const Case cases[] = {
      {"T:\\BBS\\AREA1\\*.*", kOk},
      {"T:\\BBS\\AREA1\\F?LES.BBS", kOk},
      {"T:\\BBS\\AREA1\\*.BAK", kOk},
      {"T:\\BBS\\AREA1\\.H*", kOk},  // hidden entries count
      {"T:\\BBS\\*", kOk},           // so do directories
      {"T:\\BBS\\AREA1\\*.TXT", kFileNotFound},
      {"T:\\EMPTY\\*.*", kFileNotFound},
      {"T:\\BBS\\NOPE\\*.*", kPathNotFound},
      {"T:\\B*\\AREA1\\FILES.BBS", kPathNotFound},  // wildcards only in the last name
      {"T:\\BBS\\AREA1\\FILES.BBS", kOk},
      {"T:\\BBS\\AREA1\\.HIDDEN", kOk},
      {"T:\\BBS\\AREA1\\NOPE", kFileNotFound},
      {"T:\\BBS\\NOPE\\FILES.BBS", kPathNotFound},
      {"T:\\BBS\\AREA1\\FILES.BBS\\X", kPathNotFound},
      {"T:\\BBS\\AREA1\\", kOk},  // the directory itself
      {"T:\\BBS\\AREA1", kOk},
      {"T:\\BBS\\NOPE\\", kPathNotFound},
      {"T:\\", kOk},
      {"Q:\\*.*", kPathNotFound},
  };
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      EXPECT_EQ(platform_->Search(c.pattern), c.code) << c.pattern << " round " << round;
    }
  }
}

// Another node adds a file after this one read the directory: found all
// the same, whether the directory had changed just before the listing
// was read or long ago.
TEST_F(PosixPaths, FindsAFileAnotherNodeAddedAfterTheListing) {
  for (const bool old_directory : {false, true}) {
    const std::string dir = root_ / "bbs/Area1";
    if (old_directory) {
      const timespec times[2] = {{946684800, 0}, {946684800, 0}};  // 2000-01-01
      ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
    }
    const std::string name = old_directory ? "late2.dat" : "late1.dat";
    const std::string upper = old_directory ? "LATE2.DAT" : "LATE1.DAT";
    ASSERT_EQ(platform_->Search("T:\\BBS\\AREA1\\" + upper), kFileNotFound);
    ASSERT_EQ(OpenAndRead("T:\\BBS\\AREA1\\" + upper).first, kFileNotFound);
    WriteFile(dir + "/" + name, "late");
    // A listing checked a moment ago answers for the directory by itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(kFreshMs + 50));
    EXPECT_EQ(OpenAndRead("T:\\BBS\\AREA1\\" + upper), std::make_pair(kOk, std::string("late")));
    EXPECT_EQ(platform_->Search("T:\\BBS\\AREA1\\LATE?.*"), kOk);
  }
}

// Directories renamed or replaced behind the caches' back.
TEST_F(PosixPaths, ResolvesAgainWhenCachedNamesAreGone) {
  ASSERT_EQ(OpenAndRead("T:\\BBS\\AREA1\\FILES.BBS").first, kOk);
  ASSERT_EQ(std::rename((root_ / "bbs/Area1").c_str(), (root_ / "bbs/area1").c_str()), 0);
  EXPECT_EQ(OpenAndRead("T:\\BBS\\AREA1\\FILES.BBS"),
            std::make_pair(kOk, std::string("area1 list")));
  ASSERT_EQ(std::rename((root_ / "bbs/area1/files.bbs").c_str(),
                        (root_ / "bbs/area1/FILES.bbs").c_str()),
            0);
  EXPECT_EQ(OpenAndRead("T:\\BBS\\AREA1\\FILES.BBS").first, kOk);
  ASSERT_EQ(std::remove((root_ / "bbs/area1/FILES.bbs").c_str()), 0);
  EXPECT_EQ(OpenAndRead("T:\\BBS\\AREA1\\FILES.BBS").first, kFileNotFound);
}

TEST_F(PosixPaths, ReplaceTakesAnyCaseOrTheNameAsWritten) {
  std::unique_ptr<OsFile> file;
  std::size_t put = 0;
  ASSERT_EQ(platform_->Replace("T:\\BBS\\AREA1\\FILES.BAK", 0x41, &file), kOk);
  ASSERT_EQ(file->Write("new", 3, &put), kOk);
  ASSERT_EQ(file->Close(), kOk);
  ASSERT_EQ(platform_->Replace("T:\\BBS\\AREA1\\Banner.Txt", 0x41, &file), kOk);
  ASSERT_EQ(file->Close(), kOk);
  std::string failed;
  ASSERT_EQ(platform_->FinishReplacements(&failed), kOk);
  EXPECT_EQ(Listing(root_ / "bbs/Area1"), ".hidden Banner.Txt Files.Bak files.bbs");
  EXPECT_EQ(ReadFile(root_ / "bbs/Area1/Files.Bak"), "new");
  // The new name is in the directory's listing at once.
  EXPECT_EQ(platform_->Search("T:\\BBS\\AREA1\\BANNER.TXT"), kOk);
  EXPECT_EQ(OpenAndRead("t:\\bbs\\area1\\banner.txt").first, kOk);

  EXPECT_EQ(platform_->Replace("T:\\BBS\\NOPE\\BANNER.TXT", 0x41, &file), kPathNotFound);
  EXPECT_EQ(platform_->Replace("Q:\\BANNER.TXT", 0x41, &file), kPathNotFound);
  EXPECT_EQ(file, nullptr);
}

// The OS takes a path up to a NUL byte; a board path holding one must not
// reach the file its beginning names, whatever the operation.
TEST_F(PosixPaths, APathWithANulByteNamesNoFile) {
  const std::string nul(1, '\0');
  const std::string files = Board("BBS\\AREA1\\FILES.BBS");
  std::unique_ptr<OsFile> file;
  for (const std::string& path : {files + nul + ".NEW", files + nul, files + nul + "\\X\\Y.TXT",
                                  Board("BBS") + nul + "\\AREA1\\FILES.BBS"}) {
    EXPECT_EQ(platform_->Open(path, 0x40, &file), kInvalidName);
    EXPECT_EQ(platform_->OpenAppend(path, 0x21, &file), kInvalidName);
    EXPECT_EQ(platform_->Replace(path, 0x41, &file), kInvalidName);
    EXPECT_EQ(platform_->Create(path, 0x42, &file), kInvalidName);
    EXPECT_EQ(platform_->Search(path), kInvalidName);
    EXPECT_EQ(platform_->Search(path + "*.*"), kInvalidName);
    EXPECT_EQ(file, nullptr);
  }
  EXPECT_EQ(ReadFile(root_ / "bbs/Area1/files.bbs"), "area1 list");
  EXPECT_EQ(Listing(root_ / "bbs/Area1"), ".hidden Files.Bak files.bbs");
}

}  // namespace
}  // namespace qdl::posix
