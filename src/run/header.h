// The program's own steps at the start of a run: the console, the build
// string, the header and the help.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/short_string.h"

namespace qdl {

// The program's identity, as the header, the log and --version show it.
inline constexpr std::string_view kProgramName = "QDLBANR";
inline constexpr std::string_view kPlatformName = "WIN32";
inline constexpr std::string_view kProgramVersion = "v2.15g3";

// Switches a console of another shape to 80 by 25 in colour, then sets the
// attribute to light grey on black.
void PrepareConsole();

// The build number with the year's dots: 110114 becomes 11.01.14.
void MakeBuildString();
const ShortString<9>& BuildString();
// The rule behind it, for any build number and year text.
ShortString<9> FormatBuildString(std::int32_t build_number, std::string_view year_text);

// The four header lines.
void ShowHeader();

// True when an argument begins with -? or /?.
bool HelpRequested();

// The twelve lines of help; the run ends with exit code 0.
[[noreturn]] void ShowHelp();

}  // namespace qdl
