// The one reading of options of the GNU kind: "--name", "--name=VALUE" and
// "--name VALUE", the value's three sources.
#include "cli/long_option.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qdl {
namespace {

TEST(LongOption, NameValueAndWhereTheValueComesFrom) {
  struct Case {
    std::vector<std::string> args;  // the option first
    OptionValue from;
    bool matched;
    bool has_value;
    std::string value;
    std::size_t next;  // where the reading stands after it
  };
  const Case cases[] = {
      {{"--png=x.png", "y"}, OptionValue::kNextArgument, true, true, "x.png", 0},
      {{"--png=", "y"}, OptionValue::kNextArgument, true, true, "", 0},
      {{"--png==", "y"}, OptionValue::kNextArgument, true, true, "=", 0},
      {{"--png", "y"}, OptionValue::kNextArgument, true, true, "y", 1},
      {{"--png", "--scale"}, OptionValue::kNextArgument, true, true, "--scale", 1},
      {{"--png", ""}, OptionValue::kNextArgument, true, true, "", 1},
      {{"--png"}, OptionValue::kNextArgument, true, false, "", 0},
      {{"--png", "-"}, OptionValue::kNextNonOption, true, true, "-", 1},
      {{"--png", "--scale"}, OptionValue::kNextNonOption, true, false, "", 0},
      {{"--png", "--"}, OptionValue::kNextNonOption, true, false, "", 0},
      {{"--png", "-N2"}, OptionValue::kNextNonOption, true, false, "", 0},
      {{"--png", "y"}, OptionValue::kAfterEquals, true, false, "", 0},
      {{"--png=y"}, OptionValue::kAfterEquals, true, true, "y", 0},
      // Exact names, in their case.
      {{"--pngx", "y"}, OptionValue::kNextArgument, false, false, "", 0},
      {{"--PNG", "y"}, OptionValue::kNextArgument, false, false, "", 0},
      {{"--pn", "y"}, OptionValue::kNextArgument, false, false, "", 0},
      {{"png", "y"}, OptionValue::kNextArgument, false, false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    std::size_t i = 0;
    const LongOptionMatch m = MatchLongOption(c.args, &i, "--png", c.from);
    EXPECT_EQ(m.Matched, c.matched);
    EXPECT_EQ(m.HasValue, c.has_value);
    EXPECT_EQ(m.Value, c.value);
    EXPECT_EQ(i, c.next);
  }
}

// A beginning that one option alone has stands for it, as getopt_long
// takes it; an exact name wins over longer ones that begin with it.
TEST(LongOption, ABeginningNoOtherHasIsTheOptionInFull) {
  constexpr std::string_view names[] = {"--plain", "--png", "--help", "--html", "--color", "--color-map"};
  struct Case {
    std::string argument;
    std::string full;
    std::vector<std::string_view> ambiguous;
  };
  const Case cases[] = {
      {"--pl", "--plain", {}},
      {"--pn=x.png", "--png=x.png", {}},
      {"--png", "--png", {}},
      {"--he", "--help", {}},
      {"--p", "--p", {"--plain", "--png"}},
      {"--h=x", "--h=x", {"--help", "--html"}},
      {"--color", "--color", {}},
      {"--colo", "--colo", {"--color", "--color-map"}},
      {"--color-", "--color-map", {}},
      // Not a beginning of any, or no long option at all.
      {"--plainx", "--plainx", {}},
      {"--PL", "--PL", {}},
      {"--", "--", {}},
      {"--=x", "--=x", {}},
      {"-pl", "-pl", {}},
      {"pl", "pl", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(FullLongOption(c.argument, names), c.full);
    EXPECT_EQ(AmbiguousLongOption(c.argument, names), c.ambiguous);
  }
}

}  // namespace
}  // namespace qdl
