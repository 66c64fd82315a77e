/*
 * Runs a function in a forked child and turns the way it ended into a ChildStatus. StartChild
 * redirects the child's standard streams before calling the function; FinishChild waits through
 * WaitChild, then reads the two output files and removes their directory. Each started child is to
 * be finished once, since waiting reaps the pid and the directory goes with it.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "board_builder.h"

namespace qdl::testing {

namespace {

ChildStatus StatusOf(int status) {
  ChildStatus s;
  if (WIFEXITED(status)) {
    s.exited = true;
    s.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    s.signal = WTERMSIG(status);
  }
  return s;
}

void SleepMs(int ms) {
  timespec t{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  // An interrupted nanosleep stores the time left in t, so the retry sleeps only the remainder.
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

}  // namespace

ChildStatus WaitChild(int pid, int timeout_seconds) {
  // Short polls first: most children end within a few milliseconds.
  const long limit_ms = static_cast<long>(timeout_seconds) * 1000;
  long waited_ms = 0;
  int step_ms = 1;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return StatusOf(status);
    if (r < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    // Counts requested sleep, not clock time. Steps grow from 1 to 20 ms: a 1 s limit is reached
    // after 19 sleeps totalling 190 ms and 41 of 20 ms, at 1010.
    if (waited_ms >= limit_ms) {
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      ChildStatus s = StatusOf(status);
      s.timed_out = true;
      return s;
    }
    SleepMs(step_ms);
    waited_ms += step_ms;
    if (step_ms < 20) ++step_ms;
  }
}

StartedChild StartChild(const std::function<int()>& fn, const std::string& cwd) {
  StartedChild child;
  child.dir = MakeTempDir("qdl-child");
  const std::string out_path = child.dir + "/out", err_path = child.dir + "/err";
  child.pid = fork();
  if (child.pid < 0) throw std::runtime_error("fork failed");
  if (child.pid == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Comes after the opens, so a relative output path still resolves against the parent's
    // directory.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    int code = 125;
    try {
      code = fn();
    } catch (...) {
      code = 124;
    }
    // Skips the exit handlers and stdio buffers inherited from the parent; fn must flush its own
    // buffered output.
    _exit(code);
  }
  return child;
}

ChildOutcome FinishChild(const StartedChild& child, int timeout_seconds) {
  ChildOutcome outcome;
  outcome.status = WaitChild(child.pid, timeout_seconds);
  outcome.out = ReadFile(child.dir + "/out");
  outcome.err = ReadFile(child.dir + "/err");
  RemoveTree(child.dir);
  return outcome;
}

ChildOutcome RunInChild(const std::function<int()>& fn, int timeout_seconds,
                        const std::string& cwd) {
  return FinishChild(StartChild(fn, cwd), timeout_seconds);
}

std::string Describe(const ChildStatus& s) {
  // Tested first because a killed child normally carries SIGKILL in signal as well.
  if (s.timed_out) return "hung (killed after the time limit)";
  if (s.exited) return "exit " + std::to_string(s.exit_code);
  return "signal " + std::to_string(s.signal);
}

}  // namespace qdl::testing
