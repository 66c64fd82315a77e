/*
 * Splits board paths with a fixed drive table and compares the exact path, the key and the leaf;
 * nothing is looked up on disk.
 */
#include "platform/common/path_parts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/common/fold.h"

namespace qdl {
namespace {

// Drives T and R, as a backend would map them.
class FixedDrives final : public DriveRoots {
 public:
  // The letter is folded first, so t: and T: reach the same root. The pointer leads into roots_,
  // which does not change.
  const std::string* Root(char letter) override {
    const auto it = roots_.find(FoldByte(letter));
    return it == roots_.end() ? nullptr : &it->second;
  }

 private:
  // R covers a root that already ends in "/": R:\BBS\X must not become //BBS/X.
  std::map<char, std::string> roots_{{'T', "/srv/board"}, {'R', "/"}};
};

TEST(PathParts, TranslatesAsWritten) {
  FixedDrives drives;
  struct Case {
    const char* path;
    const char* exact;
    const char* key;
    const char* leaf;
  };
  const Case cases[] = {
      {"T:\\BBS\\AREA1\\FILES.BBS", "/srv/board/BBS/AREA1/FILES.BBS", "T:/BBS/AREA1", "FILES.BBS"},
      {"t:bbs\\files.bbs", "/srv/board/bbs/files.bbs", "T:/bbs", "files.bbs"},
      {"T:\\..\\BBS", "/srv/board/BBS", "T:", "BBS"},  // no way above a drive's root
      {"R:\\BBS\\X", "/BBS/X", "R:/BBS", "X"},
      {"/bbs//area1\\.\\x.dat", "/bbs/area1/x.dat", "//bbs/area1", "x.dat"},
      {"BBS\\AREA1\\..\\AREA2\\F", "BBS/AREA2/F", "./BBS/AREA2", "F"},
      {"..\\BBS\\F", "../BBS/F", "./../BBS", "F"},
      {"BBS\\AREA1\\", "BBS/AREA1/", "./BBS/AREA1", ""},
      {"BBS\\AREA1\\..", "BBS/", "./BBS", ""},
      {"T:\\", "/srv/board", "T:", ""},
      {"\\", "/", "/", ""},
      {"", ".", ".", ""},
  };
  for (const Case& c : cases) {
    PathParts parts;
    ASSERT_TRUE(SplitPath(c.path, &drives, &parts)) << c.path;
    EXPECT_EQ(parts.exact, c.exact) << c.path;
    EXPECT_EQ(parts.key, c.key) << c.path;
    EXPECT_EQ(parts.leaf, c.leaf) << c.path;
  }
  PathParts parts;
  EXPECT_FALSE(SplitPath("Q:\\BBS", &drives, &parts));
}

}  // namespace
}  // namespace qdl
