/*
 * Runs the lookups against a fake platform whose argument list each test fills in, checking which
 * argument matches and what text is left after the key.
 */
#include "text/params.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace qdl {
namespace {

class ParamsTest : public ::testing::Test {
 protected:
  FakePlatform platform_;
  // Declared after platform_, so it is destroyed first, while the platform it points to still
  // exists.
  ScopedPlatform scoped_{&platform_};
};

TEST_F(ParamsTest, KeysMatchTheStartOfAnArgumentInEitherCase) {
  platform_.arguments = {"x", "-from12", "-FROM3", "-TOP", "-fromAbc"};
  EXPECT_TRUE(ParamExists("-FROM"));
  EXPECT_EQ(std::string(ParamValue("-FROM")), "12");  // the first match counts
  EXPECT_TRUE(ParamExists("-TO"));
  // The third argument matches: -TOP less -TO is P.
  EXPECT_EQ(std::string(ParamValue("-TO")), "P");
  EXPECT_FALSE(ParamExists("-N"));
  EXPECT_EQ(std::string(ParamValue("-N")), "");
  EXPECT_FALSE(ParamExists(""));
  EXPECT_TRUE(ParamExists("X"));  // "x" upper-cased
}

TEST_F(ParamsTest, ValueKeepsCaseAndKeyAloneGivesEmpty) {
  platform_.arguments = {"-fromAbc", "-N"};
  EXPECT_EQ(std::string(ParamValue("-FROM")), "Abc");
  EXPECT_TRUE(ParamExists("-N"));
  EXPECT_EQ(std::string(ParamValue("-N")), "");
}

}  // namespace
}  // namespace qdl
