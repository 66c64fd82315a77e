// Child processes for the tests that need a run of their own: a function
// run in a forked child, and waiting for a child with a bound, so that a
// run that hangs fails its test instead of holding it.
#pragma once

#include <functional>
#include <string>

namespace qdl::testing {

struct ChildStatus {
  bool exited = false;     // ended by _exit or exit
  int exit_code = -1;      // when exited
  int signal = 0;          // when ended by a signal
  bool timed_out = false;  // killed after the bound
};

// Waits for child pid; after timeout_seconds it is killed (SIGKILL) and
// reaped, and the status says timed_out.
ChildStatus WaitChild(int pid, int timeout_seconds);

struct ChildOutcome {
  ChildStatus status;
  std::string out;  // what the child wrote to its standard output
  std::string err;  // and to its standard error
};

// Runs fn in a forked child, standard input from /dev/null and standard
// output and error into files, in the directory cwd (the test's own when
// empty); the child ends with _exit(fn()).
ChildOutcome RunInChild(const std::function<int()>& fn, int timeout_seconds,
                        const std::string& cwd = {});

// A readable account of a status, for failure messages.
std::string Describe(const ChildStatus& status);

}  // namespace qdl::testing
