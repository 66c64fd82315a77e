// Runs the built qdlbanr as an operator's batch would, with an environment
// of the test's choosing, and collects what it wrote.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qdl::testing {

struct RunResult {
  int exit_code = -1;  // -1: ended by a signal
  int signal = 0;      // the signal that ended it
  bool timed_out = false;  // killed because it did not end in time
  std::string out;
  std::string err;
};

struct RunOptions {
  std::vector<std::string> args;
  // "NAME=value" entries; PATH and QDL_FIXED_TIME=2011-03-05 07:08:09 are
  // added unless given.
  std::vector<std::string> env;
  std::string cwd;  // empty: the test's own
  std::string program;  // empty: the built qdlbanr
  // Standard streams (0, 1, 2) the program is started without, as cron
  // or a daemon may start it (on Windows null handles; without all three,
  // a detached start, as the Task Scheduler or a service wrapper makes it).
  std::vector<int> closed_streams;
};

// Runs the program and waits for it, for at most kRunLimitSeconds.
RunResult RunProgram(const RunOptions& options);

// A run started without waiting, for tests that run programs side by side.
struct RunningProgram {
  int pid = -1;
  std::string dir;  // where its output is collected
};
RunningProgram StartProgram(const RunOptions& options);
// Waits for the run and collects its output; a run that has not ended
// after timeout_seconds is killed and reported as timed out.
inline constexpr int kRunLimitSeconds = 300;
RunResult FinishProgram(const RunningProgram& running, int timeout_seconds = kRunLimitSeconds);

// The same on a pseudo-terminal of the given size: out is everything the
// terminal received (standard output and standard error). watch, when
// given, is called with the output so far after each read, and with the
// terminal's controlling side, which it may resize (TIOCSWINSZ).
using TerminalWatch = std::function<void(const std::string& out, int terminal)>;
RunResult RunProgramOnTerminal(const RunOptions& options, int columns, int rows,
                               const TerminalWatch& watch = {});

// As `qdlbanr | head -<lines>`: standard output into a pipe whose reader
// goes away after that many lines; out is what it read.
RunResult RunProgramIntoHead(const RunOptions& options, int lines);

}  // namespace qdl::testing
