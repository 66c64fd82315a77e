#include "cli/long_option.h"

namespace qdl {

namespace {

// The option's name as written: the argument before any "=".
std::string_view WrittenName(std::string_view argument) { return argument.substr(0, argument.find('=')); }

// The names that begin with the written one, itself not among them;
// nothing for "--" alone or an argument that is no long option.
std::vector<std::string_view> Beginnings(std::string_view written, std::span<const std::string_view> names) {
  std::vector<std::string_view> found;
  if (!written.starts_with("--") || written.size() <= 2) return found;
  for (const std::string_view name : names) {
    if (name == written) return {};
    if (name.starts_with(written)) found.push_back(name);
  }
  return found;
}

}  // namespace

std::string FullLongOption(std::string_view argument, std::span<const std::string_view> names) {
  const std::string_view written = WrittenName(argument);
  const std::vector<std::string_view> found = Beginnings(written, names);
  if (found.size() != 1) return std::string(argument);
  return std::string(found.front()) + std::string(argument.substr(written.size()));
}

std::vector<std::string_view> AmbiguousLongOption(std::string_view argument,
                                                  std::span<const std::string_view> names) {
  std::vector<std::string_view> found = Beginnings(WrittenName(argument), names);
  if (found.size() < 2) found.clear();
  return found;
}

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
