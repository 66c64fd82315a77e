// The program's own steps at the start of a run: the console, the build
// string, the header and the help.
#pragma once

namespace qdl {

// Switches a console of another shape to 80 by 25 in colour, then sets the
// attribute to light grey on black.
void PrepareConsole();

// The build number with the year's dots: 110114 becomes 11.01.14
// (FormatBuildString, cli/version.h).
void MakeBuildString();

// The four header lines.
void ShowHeader();

// The twelve lines of help; the run ends with exit code 0.
[[noreturn]] void ShowHelp();

}  // namespace qdl
