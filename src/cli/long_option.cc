#include "cli/long_option.h"

namespace qdl {

LongOptionMatch MatchLongOption(std::span<const std::string> arguments, std::size_t* i, std::string_view name,
                                OptionValue from) {
  LongOptionMatch match;
  const std::string_view argument = arguments[*i];
  if (argument.size() > name.size() && argument.starts_with(name) && argument[name.size()] == '=') {
    match.Matched = true;
    match.HasValue = true;
    match.Value = argument.substr(name.size() + 1);
    return match;
  }
  if (argument != name) return match;
  match.Matched = true;
  if (from == OptionValue::kAfterEquals || *i + 1 >= arguments.size()) return match;
  const std::string_view next = arguments[*i + 1];
  // "-" alone is a value (standard output, standard input).
  if (from == OptionValue::kNextNonOption && next.starts_with('-') && next != "-") return match;
  ++*i;
  match.HasValue = true;
  match.Value = next;
  return match;
}

}  // namespace qdl
