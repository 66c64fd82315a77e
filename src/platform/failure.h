// How a run ends.
//
// A run ends by throwing RunEnd up to the entry point, which unwinds every
// open file, leaves the console usable and exits with the code. Nothing
// catches RunEnd on the way.
#pragma once

#include <string>
#include <string_view>

namespace qdl {

struct RunEnd {
  int Code;
};

// The command that begins every report on the standard error stream
// ("qdlbanr"): set once by each program's entry, before anything can fail.
void SetCommandName(std::string_view name);

// Ends the run with an exit code (0 to 255).
[[noreturn]] void EndRun(int code);

// What each program's entry does before a report goes to the standard
// error stream, when the two share a terminal or console: the console
// restored (console.h), so that the report stands below the last line
// written and nothing the console writes at the end lands on it. Nothing
// until an entry sets it.
void SetBeforeReport(void (*prepare)());

// A failed file operation the program does not handle itself: one line on
// the standard error stream naming the code and, when not empty, the file,
// then the run ends with the code as its exit code.
[[noreturn]] void FailedFileOperation(int code, std::string_view file);

// That line: "qdlbanr: failed file operation, error 112 (disk full): FILE"
// and LF; the file's code-page-437 name as UTF-8.
std::string FailureReportLine(int code, std::string_view file);

}  // namespace qdl
