#include "run/command_line.h"

#include "platform/platform.h"
#include "text/text.h"

namespace qdl {

namespace {

// The area number a -FROM or -TO argument gives; a rest that is not a
// number counts as 0.
std::int64_t RangeValue(const BoardKeys& keys, std::string_view key) {
  return ParseNumber(ParamValue(keys, key)).Value;
}

}  // namespace

std::vector<std::string> ProgramArguments() {
  std::vector<std::string> arguments;
  const int count = Os().ArgumentCount();
  for (int i = 1; i <= count; ++i) arguments.push_back(Os().Argument(i));
  return arguments;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  line.Options = ChooseLongOption(arguments);
  // The page of "--preview PAGE" and the files of "--stats FILE" and
  // "--metrics FILE" are no keys of the board's (1-based indices, 0 for
  // none).
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    if (index == line.Options.PreviewValueIndex || index == line.Options.StatsValueIndex ||
        index == line.Options.MetricsValueIndex) {
      continue;
    }
    line.Keys.Arguments.emplace_back(arguments[i]);
  }
  const BoardKeys& keys = line.Keys;
  if (ParamExists(keys, "-FROM")) line.Areas.First = RangeValue(keys, "-FROM");
  if (ParamExists(keys, "-TO")) {
    line.Areas.HasLast = true;
    line.Areas.Last = RangeValue(keys, "-TO");
  }
  line.Node = ParamValue(keys, "-N");
  line.Help = ParamExists(keys, "-?") || ParamExists(keys, "/?");
  return line;
}

}  // namespace qdl
