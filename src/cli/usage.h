// What both programs answer from their command line alone, in the same
// words: a usage error or a refused option, in one line on the standard
// error stream that points to --help, and the help or the version on
// standard output.
#pragma once

#include <string>
#include <string_view>

namespace qdl {

// "PROGRAM: TEXT; see 'PROGRAM --help'" and LF.
std::string UsageLine(std::string_view program, std::string_view text);

// The usage line naming a refused option: "unknown option '--x'". The
// option is shown as ShownArgument shows it, so that no argument acts on
// a terminal.
std::string RefusalLine(std::string_view program, std::string_view option);

// An argument as it can be shown on a terminal: bytes outside printable
// ASCII as \xNN.
std::string ShownArgument(std::string_view argument);

// Writes text to standard output: 0, or the code of the failed write.
int WriteText(std::string_view text);
// The same for lines for a person to read (the help, the version), each
// ending as the system's do (CR LF on Windows).
int WriteLines(std::string_view text);

}  // namespace qdl
