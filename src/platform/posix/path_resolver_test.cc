// What resolving costs: the calls a board's files make on the system.
#include "platform/posix/path_resolver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/errors.h"
#include "posix_test_support.h"

namespace qdl::posix {
namespace {

using testing::MakeDir;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteFile;

TEST(PosixDriveMap, EachDriveIsTheDirectoryOfItsVariable) {
  ScopedEnv drive_t("QDL_DRIVE_T", "/srv/board/");
  ScopedEnv drive_r("QDL_DRIVE_R", "/");
  ScopedEnv drive_q("QDL_DRIVE_Q", nullptr);
  DriveMap drives;
  ASSERT_NE(drives.Root('t'), nullptr);
  EXPECT_EQ(*drives.Root('t'), "/srv/board");  // trailing "/" dropped
  ASSERT_NE(drives.Root('R'), nullptr);
  EXPECT_EQ(*drives.Root('R'), "/");
  EXPECT_EQ(drives.Root('Q'), nullptr);
  EXPECT_EQ(drives.Root('1'), nullptr);
}

// A lower-case board costs what an upper-case one does: one call on the
// file for each hit once its directory is known, and one listing per
// directory for the whole run.
TEST(PosixPathResolver, AHitCostsOneCallAndEachDirectoryOneListing) {
  TempDir root;
  constexpr int kAreas = 30;
  for (int area = 0; area < kAreas; ++area) {
    char name[32];
    std::snprintf(name, sizeof name, "bbs/area%02d", area);
    MakeDir(root / name);
    WriteFile(root / name + "/files.bbs", "");
    WriteFile(root / name + "/files.bak", "");
    std::snprintf(name, sizeof name, "UP/AREA%02d", area);
    MakeDir(root / name);
    WriteFile(root / name + "/FILES.BBS", "");
  }
  ScopedEnv drive("QDL_DRIVE_T", root.path().c_str());
  PathResolver resolver;
  int calls = 0;
  auto exists = [&calls](const char* path) {
    ++calls;
    struct stat st {};
    return lstat(path, &st) == 0 ? 0 : errno;
  };
  for (int round = 0; round < 2; ++round) {
    for (int area = 0; area < kAreas; ++area) {
      char path[64];
      std::snprintf(path, sizeof path, "T:\\UP\\AREA%02d\\FILES.BBS", area);
      calls = 0;
      EXPECT_EQ(resolver.Reach(path, exists), kOk);
      EXPECT_EQ(calls, 1) << path;
      const char* files[] = {"FILES.BBS", "FILES.BAK", "FILES.BBS"};
      for (int i = 0; i < 3; ++i) {
        std::snprintf(path, sizeof path, "T:\\BBS\\AREA%02d\\%s", area, files[i]);
        calls = 0;
        EXPECT_EQ(resolver.Reach(path, exists), kOk);
        // The first file of an area also tries the name as written.
        EXPECT_EQ(calls, round == 0 && i == 0 ? 2 : 1) << path;
      }
    }
  }
  // The drive's root, bbs, and each area: never once per file.
  EXPECT_EQ(resolver.indexes().Scans(), 2u + kAreas);
}

// What a board path stands for on this machine, for the operator: the
// entry found (the case on disk), the name a new file would take, or the
// path translated as written.
TEST(PosixPathResolver, TheLocalNameOfABoardPath) {
  TempDir root;
  MakeDir(root / "Qdl");
  WriteFile(root / "Qdl/Files.qdl", "");
  ScopedEnv drive("QDL_DRIVE_T", root.path().c_str());
  // A board in a directory whose name has bytes from 0x80 (UTF-8 and a
  // Latin-1 byte): its names are the directory's bytes as they are.
  const std::string odd = root / "B\xC3\xBCro caf\xE9";
  MakeDir(odd + "/Qdl");
  ScopedEnv odd_drive("QDL_DRIVE_V", odd.c_str());
  ScopedEnv unmapped("QDL_DRIVE_U", nullptr);
  struct Case {
    std::string board, local;
  };
  const Case cases[] = {
      {"T:\\QDL\\FILES.QDL", root / "Qdl/Files.qdl"},
      {"t:/qdl/NEW.ASC", root / "Qdl/NEW.ASC"},
      {"T:\\NONE\\AREA1\\FLH00001.BBS", root / "NONE/AREA1/FLH00001.BBS"},
      {"T:\\QDL\\", root / "Qdl/"},
      {"U:\\QDL\\FILES.QDL", "U:\\QDL\\FILES.QDL"},
      {"V:\\QDL\\FILES.QDL", odd + "/Qdl/FILES.QDL"},
      {"V:\\QDL\\\x8E" "REA\\X", odd + "/QDL/\x8E" "REA/X"},  // a missing directory: as written
  };
  PathResolver resolver;
  for (const Case& c : cases) EXPECT_EQ(resolver.LocalName(c.board), c.local) << c.board;
}

}  // namespace
}  // namespace qdl::posix
