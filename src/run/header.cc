/*
 * Sets up the text console and writes the opening lines and the board's help screen. The build
 * string is shared state: MakeBuildString has to run before ShowHeader, whose first line ends with
 * it. ShowHelp hands over to EndRun and does not come back to its caller.
 */
#include "run/header.h"

#include "cli/identity.h"
#include "cli/version.h"
#include "console/run_console.h"
#include "failure/failure.h"
#include "text/text.h"

namespace qdl {

namespace {

ShortString<9> g_build_string;

}  // namespace

void PrepareConsole() {
  const int mode = CurrentTextMode();
  // A console already in mode 2, 3 or 7 keeps it; mode 1, say, becomes 3. The attribute is set in
  // either case.
  if (mode != 3 && mode != 2 && mode != 7) SetTextMode(3);
  SetTextAttribute(7);
}

void MakeBuildString() { g_build_string = FormatBuildString(kBuildNumber, kBuildYear); }

void ShowHeader() {
  WriteLine(Text("\xFE Quendle File Area Banner Creator. ") + kEdition + " " + kVersion +
            ", Build : " + g_build_string);
  WriteLine("\xFE Writes a statistics banner above the file list of every file area.");
  WriteLine("\xFE Reads the board's data files only; run it after the file-base tools.");
  WriteLine("\xFE Use -? OR /? for Help");
}

void ShowHelp() {
  static constexpr const char* kLines[] = {
      "",
      "\xFE Command Line Parameters",
      "",
      "\xFE -FROM<area>        Process from this file area",
      "\xFE -TO<area>          Process to this file area",
      "\xFE",
      "\xFE To Run, Type QDLHEADR [-options] at the command prompt or",
      "\xFE add QDLHEADR to your DAILY maintenance batch file.",
      "\xFE It is best to run QDLHEADR after QDLTOOL [-Options] in",
      "\xFE your DAILY maintenance batch file.",
      "",
      "\xFE End Of Help",
  };
  for (const char* line : kLines) WriteLine(line);
  EndRun(0);
}

}  // namespace qdl
