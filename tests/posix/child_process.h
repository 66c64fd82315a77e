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

// A forked child with standard input from /dev/null and standard output
// and error going into the files out and err of a directory of its own,
// run in the directory cwd (the test's own when empty); it ends with
// _exit(fn()).
struct StartedChild {
  int pid = -1;
  std::string dir;
};
StartedChild StartChild(const std::function<int()>& fn, const std::string& cwd = {});

// Waits for a started child (killed after timeout_seconds), collects what
// it wrote and removes its directory.
ChildOutcome FinishChild(const StartedChild& child, int timeout_seconds);

// Both at once.
ChildOutcome RunInChild(const std::function<int()>& fn, int timeout_seconds,
                        const std::string& cwd = {});

// A readable account of a status, for failure messages.
std::string Describe(const ChildStatus& status);

}  // namespace qdl::testing
