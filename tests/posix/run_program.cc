/*
 * Runs a program with a chosen environment and directory and gathers its output and exit code. A
 * run either starts and finishes in two steps through the child helpers, so that a test can act in
 * between, or has its standard output on a pipe that is closed early, or has a pseudo-terminal for
 * all its streams. Each way builds the same argument and environment vectors first, and an exit
 * code of -1 stands for a program that did not exit by itself.
 */
#include "run_program.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <stdexcept>

#include "board_builder.h"
#include "child_process.h"

namespace qdl::testing {

namespace {

bool HasVariable(const std::vector<std::string>& env, const std::string& name) {
  for (const std::string& e : env) {
    // A match counts only at position 0: "PATH=" finds "PATH=/bin" but not "MY_PATH=/bin".
    if (e.rfind(name + "=", 0) == 0) return true;
  }
  return false;
}

}  // namespace

namespace {

// The program's path, argument and environment vectors.
struct Command {
  explicit Command(const RunOptions& options)
      : program(options.program.empty() ? QDLBANR_BINARY : options.program), env(options.env) {
    // The defaults go in before any pointer is taken, as a later push_back could move the strings
    // envp points to. The argument pointers lead into options.args, so options must outlive this
    // object.
    if (!HasVariable(env, "PATH")) env.push_back("PATH=/usr/bin:/bin");
    if (!HasVariable(env, "QDL_FIXED_TIME")) env.push_back("QDL_FIXED_TIME=2011-03-05 07:08:09");
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : options.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  std::string program;
  std::vector<std::string> env;
  std::vector<char*> argv;
  std::vector<char*> envp;
};

int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Standard error arrives in out too, mixed with standard output, and err stays empty. No time
// limit applies here.
RunResult RunProgramOnTerminal(const RunOptions& options, int columns, int rows,
                               const TerminalWatch& watch) {
  Command command(options);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    execve(command.program.c_str(), command.argv.data(), command.envp.data());
    _exit(125);
  }
  RunResult result;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n > 0) {
      result.out.append(buffer, static_cast<std::size_t>(n));
      // The watch sees all output so far, not just the new piece, and may write to the terminal as
      // a user would type.
      if (watch) watch(result.out, terminal);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the program has ended and closed the terminal
    }
  }
  close(terminal);
  result.exit_code = Wait(pid);
  return result;
}

RunningProgram StartProgram(const RunOptions& options) {
  const Command command(options);
  const StartedChild child = StartChild(
      [&command, &options] {
        for (const int fd : options.closed_streams) close(fd);
        execve(command.program.c_str(), command.argv.data(), command.envp.data());
        return 125;
      },
      options.cwd);
  return RunningProgram{child.pid, child.dir};
}

RunResult RunProgramIntoHead(const RunOptions& options, int lines) {
  const Command command(options);
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const StartedChild child = StartChild(
      [&command, &fds] {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execve(command.program.c_str(), command.argv.data(), command.envp.data());
        return 125;
      },
      options.cwd);
  // While this copy of the write end stayed open, read would never report the end of the output.
  close(fds[1]);
  std::string out;
  char c = 0;
  // Single bytes, so nothing after the last wanted newline is taken: 2 lines of "a\nb\nc\n" give
  // "a\nb\n".
  for (int seen = 0; seen < lines && read(fds[0], &c, 1) == 1;) {
    out += c;
    if (c == '\n') ++seen;
  }
  // Closed before the wait, so a program still writing gets SIGPIPE or EPIPE instead of blocking
  // on a full pipe.
  close(fds[0]);
  RunResult result = FinishProgram(RunningProgram{child.pid, child.dir});
  result.out = out;
  return result;
}

RunResult FinishProgram(const RunningProgram& running, int timeout_seconds) {
  const ChildOutcome outcome = FinishChild(StartedChild{running.pid, running.dir}, timeout_seconds);
  RunResult result;
  result.exit_code = outcome.status.exited ? outcome.status.exit_code : -1;
  result.signal = outcome.status.signal;
  result.timed_out = outcome.status.timed_out;
  result.out = outcome.out;
  result.err = outcome.err;
  return result;
}

RunResult RunProgram(const RunOptions& options) { return FinishProgram(StartProgram(options)); }

}  // namespace qdl::testing
