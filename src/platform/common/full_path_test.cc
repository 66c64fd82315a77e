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
    Text full;
    ASSERT_TRUE(ExpandFullPath(c.path, c.cwd, &full)) << c.path;
    EXPECT_EQ(full.view(), c.full) << c.path << " in " << c.cwd;
  }
}

TEST(FullPath, FailsPast255Bytes) {
  const std::string cwd = "/" + std::string(250, 'd');
  Text full;
  EXPECT_TRUE(ExpandFullPath("ABC", cwd, &full));  // 255 exactly
  EXPECT_EQ(full.Length(), 255);
  EXPECT_FALSE(ExpandFullPath("ABCD", cwd, &full));
  // A long path that comes back under the limit is fine.
  EXPECT_TRUE(ExpandFullPath(std::string(300, 'x') + "/..", "/", &full));
  EXPECT_EQ(full.view(), "/");
}

}  // namespace
}  // namespace qdl
