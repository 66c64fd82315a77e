// The order of a run, from the console's preparation to the exit code.
#pragma once

#include <string>

namespace qdl {

struct CommandLine;
struct RunNews;
class RunStats;

// Never returns: the run ends with its exit code (RunEnd), 0 after the
// area run or the help, 1 when the configuration, the log path or the area
// list files fail, the code of a failed file operation otherwise.
//
// The command line (run/command_line.h) gives the areas, the node and the
// help. With a preview page (its --preview, a file of this system) the run
// is a preview: it
// reads the board as a run does and says on the console what a run says,
// but it writes no banner and no log entry and changes nothing on the
// board; the banners go on the page (run/preview_page.h).
//
// With stats (run/run_stats.h), the run's figures go into that document
// as it goes; the caller finishes it with the exit code.
//
// The run's reports leave news for its end (run/run_reporter.h): the
// lines held back while the console shows its screen, which the caller
// writes once the console is restored, and the words of a failure. A
// failed file operation is reported here (ReportFailedOperation).
[[noreturn]] void RunDriver(const CommandLine& line, RunNews& news, RunStats* stats = nullptr);

}  // namespace qdl
