/*
 * Forks a child that runs the program with only the environment built here, its output going to
 * two files in a temporary directory. The parent waits, reads both files into the result and
 * removes the directory. Files take output of any length while nobody reads, where a pipe would
 * fill and stall the child.
 */
#include "run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "board_builder.h"

namespace qdl::testing {

namespace {

// The "=" is part of the match, so an entry for PATHEXT does not count as PATH.
bool HasVariable(const std::vector<std::string>& env, const std::string& name) {
  for (const std::string& e : env) {
    if (e.rfind(name + "=", 0) == 0) return true;
  }
  return false;
}

}  // namespace

RunResult RunProgram(const RunOptions& options) {
  const std::string program = options.program.empty() ? QDLBANR_BINARY : options.program;
  const std::string dir = MakeTempDir("qdl-run");
  const std::string out_path = dir + "/out", err_path = dir + "/err";

  std::vector<std::string> env = options.env;
  if (!HasVariable(env, "PATH")) env.push_back("PATH=/usr/bin:/bin");
  if (!HasVariable(env, "QDL_FIXED_TIME")) env.push_back("QDL_FIXED_TIME=2011-03-05 07:08:09");

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : options.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  // These pointers borrow from env, which must not change after this.
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open("/dev/null", O_RDONLY);
    // Codes 125 to 127 mark a child that never became the program.
    if (out < 0 || err < 0 || in < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(125);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  RunResult result;
  // A run ended by a signal has no exit status and gives -1.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadFile(out_path);
  result.err = ReadFile(err_path);
  RemoveTree(dir);
  return result;
}

}  // namespace qdl::testing
