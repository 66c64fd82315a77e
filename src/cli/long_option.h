// Options of the GNU kind, "--name", "--name=VALUE" and "--name VALUE":
// the one reading of them, for both programs. Names match exactly, in
// their case; what a program does with an option, and with any other
// argument, is its own.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace qdl {

// Where the value of an option written "--name" alone comes from.
enum class OptionValue {
  kAfterEquals,    // nowhere: only "--name=VALUE" gives one
  kNextArgument,   // the next argument, whatever it is
  kNextNonOption,  // the next argument, unless it begins with "-" ("-" alone is one)
};

struct LongOptionMatch {
  bool Matched = false;   // the argument is the option
  bool HasValue = false;  // "=VALUE" was written, or the next argument taken
  std::string_view Value;  // in the arguments; empty without one
};

// Whether arguments[*i] is the option name, "--name" or "--name=VALUE",
// and its value. When the next argument is taken as the value, *i moves
// onto it.
LongOptionMatch MatchLongOption(std::span<const std::string> arguments, std::size_t* i, std::string_view name,
                                OptionValue from);

}  // namespace qdl
