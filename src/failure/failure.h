// How a run ends.
//
// A run ends by throwing RunEnd up to the entry point, which unwinds every
// open file, leaves the console usable and exits with the code. Nothing
// catches RunEnd on the way.
#pragma once

#include <string>
#include <string_view>

#include "platform/errors.h"

namespace qdl {

struct RunEnd {
  int Code;
};

// The command that begins every report on the standard error stream
// ("qdlbanr"): set once by each program's entry, before anything can fail.
void SetCommandName(std::string_view name);

// Ends the run with an exit code (0 to 255).
[[noreturn]] void EndRun(int code);

// A failed file operation the program does not handle itself ends the run
// by FailedFileOperation (platform/errors.h); where it is caught it is
// reported in the line below.

// That line: "qdlbanr: failed file operation, error 112 (disk full): FILE"
// and LF; the file's code-page-437 name as UTF-8, followed by the local
// name of the board path (LocalNameNote).
std::string FailureReportLine(int code, std::string_view file);

// The same for a file of this system that the operator named (an output:
// the page, the document): the path as the system names it, in UTF-8.
std::string OutputFailureLine(int code, std::string_view path);

// The line without the command and the line end: the words of the
// failure for the run's figures (--stats), in UTF-8.
std::string FailureWords(int code, std::string_view file);
std::string OutputFailureWords(int code, std::string_view path);

// The line of a FileOperationFailure, and its words: of an output's or a
// board file's.
std::string FailureReportLine(const FileOperationFailure& failure);
std::string FailureWords(const FileOperationFailure& failure);

// A line for the standard error stream as a terminal may be given it:
// every control byte in it (0x00 to 0x1F, 0x7F) but the line's end shown
// as "\xNN", as the reports show them.
std::string ShownLine(std::string_view line);

// " (/srv/bbs/QDL/FILES.QDL)": the file that a board path stands for on
// this machine (Platform::LocalName), where the two names differ; empty
// where they do not, and for a name without a directory or a drive.
// Bytes that could act on a terminal are shown as \xNN.
std::string LocalNameNote(std::string_view board_path);

// A failure that the console reports in the board's own words, which stay
// as they are ("\xFE C:\QDL\FILES.QDL not found"), told once more for the
// standard error stream with the local name of the board path it names:
// "qdlbanr: C:\QDL\FILES.QDL not found (/srv/bbs/QDL/FILES.QDL)" and LF.
// Empty where the two names are the same.
std::string LocalNameReport(std::string_view console_line, std::string_view board_path);

// A console line of the board's as the words of a failure: without its
// bullet, in UTF-8.
std::string ConsoleWords(std::string_view console_line);

}  // namespace qdl
