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
// restored (console/console.h), so that the report stands below the last line
// written and nothing the console writes at the end lands on it. Nothing
// until an entry sets it.
void SetBeforeReport(void (*prepare)());

// A failed file operation the program does not handle itself: one line on
// the standard error stream naming the code and, when not empty, the file,
// then the run ends with the code as its exit code.
[[noreturn]] void FailedFileOperation(int code, std::string_view file);

// That line: "qdlbanr: failed file operation, error 112 (disk full): FILE"
// and LF; the file's code-page-437 name as UTF-8, followed by the local
// name of the board path (LocalNameNote).
std::string FailureReportLine(int code, std::string_view file);

// The same for a file of this system that the operator named (an output:
// the page, the document): the path as the system names it, in UTF-8.
[[noreturn]] void FailedOutputOperation(int code, std::string_view path);
std::string OutputFailureLine(int code, std::string_view path);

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
// as they are ("\xFE C:\QDL\FILES.QDL not found"), told once more on the
// standard error stream with the local name of the board path it names:
// "qdlbanr: C:\QDL\FILES.QDL not found (/srv/bbs/QDL/FILES.QDL)". Nothing
// where the two names are the same. While the console shows its screen on
// a terminal, where a line of the standard error stream would land inside
// the screen, the line is held back for WriteHeldReports.
void ReportLocalName(std::string_view console_line, std::string_view board_path);

// Writes the lines held back, once the console has given the terminal
// back (the program's entry calls it at the end).
void WriteHeldReports();

// A line for the operator on the standard error stream, shown as
// ShownLine shows it and held back as ReportLocalName's are while the
// console shows its screen: what to change where a failure's own words
// cannot say it (setup_hints.h).
void ReportToOperator(std::string line);

// The words of the failure that ends the run, for the run's figures
// (--stats), in UTF-8: a failed file operation's report as
// FailedFileOperation writes it (without the command and the line end),
// or the console's lines of an expected failure, noted by the code that
// writes them (NoteConsoleFailure: each line without its bullet, after
// the ones before). Empty while nothing has failed.
const std::string& RunFailure();
void NoteConsoleFailure(std::string_view console_line);

}  // namespace qdl
