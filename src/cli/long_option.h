// Options of the GNU kind, "--name", "--name=VALUE" and "--name VALUE":
// the one reading of them, for both programs. Names match in their case,
// whole or, as getopt_long takes them, by a beginning that only one of
// the program's options has (FullLongOption); what a program does with an
// option, and with any other argument, is its own.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The argument with its option's name in full: "--prev=x.html" is
// "--preview=x.html" where "--preview" is the only one of names that
// begins with "--prev". An exact name, a beginning that several names
// (or none) have, "--" alone and any argument not beginning with "--"
// come back as they are.
std::string FullLongOption(std::string_view argument, std::span<const std::string_view> names);

// The names that the option of an argument ("=VALUE" left aside) is a
// beginning of, when it is no name itself and more than one begins with
// it: "--p" among "--plain" and "--png". Empty otherwise.
std::vector<std::string_view> AmbiguousLongOption(std::string_view argument,
                                                  std::span<const std::string_view> names);

// Whether arguments[*i] is the option name, "--name" or "--name=VALUE",
// and its value. When the next argument is taken as the value, *i moves
// onto it.
LongOptionMatch MatchLongOption(std::span<const std::string> arguments, std::size_t* i, std::string_view name,
                                OptionValue from);

}  // namespace qdl
