// RunProgram and its kin on Windows: the built qdlbanr.exe started with
// CreateProcess, its standard output and error going to files of a
// directory of its own. There is no pseudo-terminal here:
// RunProgramOnTerminal has no Windows form.
#include <stdexcept>

#include "board_builder.h"
#include "child_process.h"
#include "run_program.h"

namespace qdl::testing {

namespace {

bool HasVariable(const std::vector<std::string>& env, const std::string& name) {
  for (const std::string& e : env) {
    if (e.size() > name.size() && e[name.size()] == '=' && Upper(e.substr(0, name.size())) == Upper(name)) {
      return true;
    }
  }
  return false;
}

// What a Windows program needs of its parent's environment, unless the test
// gives it: the search path and the system directory.
void AddUnlessGiven(std::vector<std::string>& env, const char* name, const std::string& value) {
  if (!HasVariable(env, name) && !value.empty()) env.push_back(std::string(name) + "=" + value);
}

}  // namespace

RunningProgram StartProgram(const RunOptions& options) {
  win32::testing::ProcessRequest request;
  request.program = options.program.empty() ? QDLBANR_BINARY : options.program;
  request.args = options.args;
  request.env = options.env;
  AddUnlessGiven(request.env, "PATH", win32::testing::ParentVariable("PATH"));
  AddUnlessGiven(request.env, "SystemRoot", win32::testing::ParentVariable("SystemRoot"));
  AddUnlessGiven(request.env, "QDL_FIXED_TIME", "2011-03-05 07:08:09");
  request.cwd = options.cwd;
  request.closed_streams = options.closed_streams;
  RunningProgram running;
  running.dir = MakeTempDir("qdl-child");
  request.out_path = running.dir + "\\out";
  request.err_path = running.dir + "\\err";
  running.pid = win32::testing::StartProcess(request);
  if (running.pid < 0) {
    RemoveTree(running.dir);
    throw std::runtime_error("cannot start " + request.program);
  }
  return running;
}

RunResult FinishProgram(const RunningProgram& running, int timeout_seconds) {
  const win32::testing::ProcessEnd end = win32::testing::WaitProcess(running.pid, timeout_seconds);
  RunResult result;
  result.exit_code = end.exit_code;
  result.timed_out = end.timed_out;
  result.out = ReadFile(running.dir + "\\out");
  result.err = ReadFile(running.dir + "\\err");
  RemoveTree(running.dir);
  return result;
}

RunResult RunProgram(const RunOptions& options) { return FinishProgram(StartProgram(options)); }

}  // namespace qdl::testing
