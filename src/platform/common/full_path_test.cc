/*
 * Checks path expansion on strings alone, so none of the paths has to exist.
 */
#include "platform/common/full_path.h"

#include <gtest/gtest.h>

#include <string>

namespace qdl {
namespace {

TEST(FullPath, LexicalExpansion) {
  struct Case {
    const char* path;
    const char* cwd;
    const char* full;
  };
  const Case cases[] = {
      {"BBS\\", "/tmp/x", "/tmp/x/BBS\\"},
      {"/TMP/X/BBS\\", "/tmp/x", "/TMP/X/BBS\\"},
      {"BBS", "/", "/BBS"},
      {"", "/tmp/x", "/tmp/x"},
      {".", "/tmp/x", "/tmp/x"},
      {"..", "/tmp/x", "/tmp"},
      {"..\\", "/tmp/x", "/tmp/"},
      {"..\\..\\..\\A", "/tmp/x", "/A"},  // never above the root
      {"A\\.\\B\\..\\C.TXT", "/tmp", "/tmp/A\\C.TXT"},
      {"A\\\\B", "/tmp", "/tmp/A\\\\B"},  // separators as written
      {"C:\\BBS\\..\\FILES", "/tmp", "C:\\FILES"},
      {"c:BBS", "/tmp", "c:BBS"},  // a drive is absolute
      {"\\BBS\\.", "/tmp", "\\BBS"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandFullPath(c.path, c.cwd), c.full) << c.path << " in " << c.cwd;
  }
}

TEST(FullPath, HasNoLengthOfItsOwn) {
  const std::string cwd = "/" + std::string(250, 'd');
  // 1 + 250 + 5 makes 256 bytes, and nothing is cut.
  EXPECT_EQ(ExpandFullPath("ABCD", cwd), cwd + "/ABCD");
  EXPECT_EQ(ExpandFullPath(std::string(300, 'x') + "/..", "/"), "/");
}

}  // namespace
}  // namespace qdl
