/*
 * Checks the key lookup on small argument lists: matching by prefix in either case, the first
 * match winning, and values returned as typed.
 */
#include "text/params.h"

#include <gtest/gtest.h>

#include <string>

namespace qdl {
namespace {

BoardKeys Keys(std::initializer_list<const char*> arguments) {
  BoardKeys keys;
  for (const char* a : arguments) keys.Arguments.emplace_back(a);
  return keys;
}

TEST(ParamsTest, KeysMatchTheStartOfAnArgumentInEitherCase) {
  const BoardKeys keys = Keys({"x", "-from12", "-FROM3", "-TOP", "-fromAbc"});
  EXPECT_TRUE(ParamExists(keys, "-FROM"));
  EXPECT_EQ(std::string(ParamValue(keys, "-FROM")), "12");  // the first match counts
  // A key need not be the whole word: "-TO" also matches "-TOP" and leaves "P".
  EXPECT_TRUE(ParamExists(keys, "-TO"));
  EXPECT_EQ(std::string(ParamValue(keys, "-TO")), "P");
  EXPECT_FALSE(ParamExists(keys, "-N"));
  EXPECT_EQ(std::string(ParamValue(keys, "-N")), "");
  EXPECT_FALSE(ParamExists(keys, ""));
  EXPECT_TRUE(ParamExists(keys, "X"));  // "x" upper-cased
}

TEST(ParamsTest, ValueKeepsCaseAndKeyAloneGivesEmpty) {
  const BoardKeys keys = Keys({"-fromAbc", "-N"});
  EXPECT_EQ(std::string(ParamValue(keys, "-FROM")), "Abc");
  EXPECT_TRUE(ParamExists(keys, "-N"));
  // The same empty value as for no match; ParamExists tells the two apart.
  EXPECT_EQ(std::string(ParamValue(keys, "-N")), "");
}

}  // namespace
}  // namespace qdl
