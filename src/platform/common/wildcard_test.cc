#include "platform/common/wildcard.h"

#include <gtest/gtest.h>

namespace qdl {
namespace {

TEST(Wildcard, DosPatterns) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "FILES.BBS", true},
      {"*.*", "readme", true},       // no dot at all
      {"*.*", ".hidden", true},
      {"*", "anything.at.all", true},
      {"*.BBS", "files.bbs", true},  // a to z either case
      {"*.BBS", "files.bak", false},
      {"AREA.*", "area", true},      // a trailing ".*" needs no dot
      {"AREA.*", "AREA1", false},
      {"F?LES.BBS", "Files.bbs", true},
      {"F?LES.BBS", "FLES.BBS", false},  // ? is exactly one byte
      {"??", "ab", true},
      {"??", "abc", false},
      {"A*B*C", "AxxBxxBxxC", true},
      {"A*B*C", "AxxBxxCx", false},
      {"*1", "AREA11", true},
      {"\x84*", "\x84x", true},      // other bytes exact
      {"\x84*", "\x8e", false},
      {"", "", true},
      {"", "a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
  EXPECT_TRUE(HasWildcards("A?"));
  EXPECT_TRUE(HasWildcards("*"));
  EXPECT_FALSE(HasWildcards("FILES.BBS"));
}

}  // namespace
}  // namespace qdl
