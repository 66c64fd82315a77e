// The board's shared activity log.
//
// Each run appends one section: an empty line, a date separator line, the
// Activated entry, an entry for every data file that failed to open, and
// at the end the Deactivated entry. Lines end with CR LF; each goes to the
// file in one write. The log is held open from OpenLog to CloseLog with
// writing by other programs denied; nothing else of the program opens it.
#pragma once

#include <string_view>

#include "failure/run_reports.h"
#include "platform/platform.h"
#include "text/short_string.h"

namespace qdl {

// What a run does with the log. A run appends its section (kAppend). A
// preview (kNone) forms and checks the path as a run does, so that an
// invalid log path ends it the same way, but creates no log, opens none
// (holding it would keep the other nodes from writing it) and writes no
// entry.
enum class LogUse { kAppend, kNone };

// The run's log path: LogPath of the configuration with every *N the node
// number and every *T the tag (either in either case), cut to 255 bytes.
Text RunLogPath(const ShortString<3>& tag);

// Forms the log path (RunLogPath), creates the log when it is missing,
// opens it to append (waiting while another program holds it) and writes
// the section's first three lines, the Activated entry naming the program
// and its edition ("QDLBANR WIN32 Activated"). An invalid log path is
// refused (the reports hear of it) and ends the run with exit code 1.
void OpenLog(const ShortString<3>& tag, const ShortString<8>& name, std::string_view edition,
             RunReports& reports, LogUse use = LogUse::kAppend);

// Appends the entry line of text at the local time (nothing while no log
// is open: a preview's).
void LogLine(std::string_view text);

// An entry line: "> hh:mm:ss  " + text + CR LF. A text longer than 241
// bytes is cut so that the line keeps its end within 255 bytes.
Text LogEntryLine(const LocalTime& time, std::string_view text);

void CloseLog();

}  // namespace qdl
