#include "run/command_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qdl {
namespace {

// The page of "--preview PAGE" is the option's, not a key of the board's;
// "-" alone is standard output (a value that begins with "-" otherwise is
// refused: long_options_test.cc).
TEST(CommandLineTest, APreviewNamesItsPage) {
  const CommandLine line = ParseCommandLine({"--preview", "tonight.html", "-TO3"});
  EXPECT_EQ(line.Options.Kind, LongOption::kPreview);
  EXPECT_EQ(line.Options.PreviewPage, "tonight.html");
  EXPECT_EQ(line.Options.PreviewValueIndex, 2);
  EXPECT_EQ(ParamValue(line.Keys, "-TO"), "3");
  EXPECT_TRUE(line.Areas.HasLast);
  EXPECT_EQ(line.Areas.Last, 3);
  // "--preview=PAGE" is one argument, and no key.
  const CommandLine joined = ParseCommandLine({"--preview=-TO5.html"});
  EXPECT_EQ(joined.Options.PreviewPage, "-TO5.html");
  EXPECT_EQ(joined.Options.PreviewValueIndex, 0);
  EXPECT_FALSE(joined.Areas.HasLast);
  // The figures' files too, beside the page, and standard output.
  const CommandLine all = ParseCommandLine(
      {"--stats", "-", "-FROM2", "--preview", "p.html", "-TO3", "--metrics", "q.prom", "-N4"});
  EXPECT_EQ(all.Options.StatsFile, "-");
  EXPECT_EQ(all.Options.StatsValueIndex, 2);
  EXPECT_EQ(all.Options.PreviewValueIndex, 5);
  EXPECT_EQ(all.Options.MetricsFile, "q.prom");
  EXPECT_EQ(all.Options.MetricsValueIndex, 8);
  EXPECT_EQ(all.Areas.First, 2);
  EXPECT_EQ(all.Areas.Last, 3);
  EXPECT_EQ(std::string(all.Node), "4");
}

// The board's keys, as the run takes them: the range, the node, the help;
// a key given twice counts at its first, a rest that is no number as 0.
TEST(CommandLineTest, TheBoardsKeysAreReadOnce) {
  const struct {
    std::vector<std::string> arguments;
    std::int64_t first;
    bool has_last;
    std::int64_t last;
    const char* node;
    bool help;
  } cases[] = {
      {{}, 1, false, 0, "", false},
      {{"-from3", "-To7", "-n2"}, 3, true, 7, "2", false},
      {{"-FROMx", "-TO", "-N"}, 0, true, 0, "", false},
      {{"-FROM4", "-FROM9", "/?"}, 4, false, 0, "", true},
      {{"-?HELP", "-N12x"}, 1, false, 0, "12x", true},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.Areas.First, c.first);
    EXPECT_EQ(line.Areas.HasLast, c.has_last);
    if (c.has_last) {
      EXPECT_EQ(line.Areas.Last, c.last);
    }
    EXPECT_EQ(std::string(line.Node), c.node);
    EXPECT_EQ(line.Help, c.help);
  }
}

}  // namespace
}  // namespace qdl
