#include "text/params.h"

#include "platform/platform.h"
#include "text/text.h"

namespace qdl {

namespace {

int g_option_values[3] = {0, 0, 0};

// The index of the first argument that begins with key, 0 for none.
int FindParam(std::string_view key) {
  if (key.empty()) return 0;
  const int count = Os().ArgumentCount();
  for (int i = 1; i <= count; ++i) {
    if (i == g_option_values[0] || i == g_option_values[1] || i == g_option_values[2]) continue;
    if (UpperCase(CommandLineArgument(i)).view().starts_with(key)) return i;
  }
  return 0;
}

}  // namespace

void SetOptionValueArguments(int first, int second, int third) {
  g_option_values[0] = first;
  g_option_values[1] = second;
  g_option_values[2] = third;
}

Text CommandLineArgument(int index) { return Text(Os().Argument(index)); }

bool ParamExists(std::string_view key) { return FindParam(key) != 0; }

Text ParamValue(std::string_view key) {
  const int i = FindParam(key);
  if (i == 0) return Text();
  return Text(CommandLineArgument(i).view().substr(key.size()));
}

}  // namespace qdl
