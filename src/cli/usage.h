// What both programs answer from their command line alone, in the same
// words: a usage error or a refused option, in one line on the standard
// error stream that points to --help, and the help or the version on
// standard output.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace qdl {

// "PROGRAM: TEXT; see 'PROGRAM --help'" and LF.
std::string UsageLine(std::string_view program, std::string_view text);

// A name another tool gives the option that a program calls Means
// ("--dry-run" for qdlbanr's "--preview").
struct OptionAlias {
  std::string_view Name;
  std::string_view Means;
};

// The options a program knows, for naming the nearest to a refused one.
struct KnownOptions {
  std::span<const std::string_view> Names;
  std::span<const OptionAlias> Aliases = {};
};

// The known option that a refused one most likely meant, its "=VALUE"
// left aside: the same name in another case, another tool's name for it,
// or one that a slip of the fingers makes (a letter wrong, left out, one
// too many, two swapped): at most one such slip in a name of up to six
// letters after the dashes, two in a longer one. Empty when none is near.
std::string_view NearestOption(std::string_view option, const KnownOptions& known);

// The usage line naming a refused option: "unknown option '--x'", and
// the nearest known one where there is one: "unknown option '--prevew'
// (did you mean --preview?)"; a beginning of several known names is
// "option '--p' is ambiguous (--plain, --png)". The option is shown as ShownArgument shows
// it, so that no argument acts on a terminal.
std::string RefusalLine(std::string_view program, std::string_view option, const KnownOptions& known = {});

// An argument as it can be shown on a terminal: bytes outside printable
// ASCII as \xNN.
std::string ShownArgument(std::string_view argument);

// Writes text to standard output: 0, or the code of the failed write.
int WriteText(std::string_view text);
// The same for lines for a person to read (the help, the version), each
// ending as the system's do (CR LF on Windows).
int WriteLines(std::string_view text);

}  // namespace qdl
