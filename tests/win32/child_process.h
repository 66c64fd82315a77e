// Test support: starting a program with an environment of its own and
// collecting what it writes, for the end-to-end tests on Windows
// (tests/win32/run_program.cc). Not part of the program.
#pragma once

#include <string>
#include <vector>

namespace qdl::win32::testing {

struct ProcessRequest {
  std::string program;             // a name without a directory is found beside this executable
  std::vector<std::string> args;   // quoted for the C runtime's parsing
  std::vector<std::string> env;    // "NAME=value", the whole environment
  std::string cwd;                 // empty: this process's own
  std::string out_path;            // standard output goes to this file
  std::string err_path;            // and standard error to this one
  // Standard streams (0, 1, 2) the program is started without: a null
  // handle in their place. With all three closed it is started detached
  // (DETACHED_PROCESS, no console, no handles), as a scheduler or a
  // service wrapper may start it.
  std::vector<int> closed_streams;
  // Standard input from this inheritable handle (a pipe's end) in place
  // of NUL; the caller keeps and closes it.
  void* input = nullptr;
};

// Starts the program, standard input from NUL unless closed; returns its process id, or
// -1 when it cannot be started.
int StartProcess(const ProcessRequest& request);

struct ProcessEnd {
  int exit_code = -1;
  bool timed_out = false;  // terminated after the bound
};

// Waits for a process StartProcess started; after timeout_seconds it is
// terminated and reported as timed out.
ProcessEnd WaitProcess(int pid, int timeout_seconds);

// A variable of this process's environment; empty when it has none.
std::string ParentVariable(const char* name);

// Starts this test program in a process of its own to run one of its
// disabled tests, a helper (test "Suite.DISABLED_Name"), with the
// variables env ("NAME=value") beside the system's own; its output goes
// to out_dir. The process id, or -1.
int StartHelperTest(const std::string& test, const std::vector<std::string>& env,
                    const std::string& out_dir);

}  // namespace qdl::win32::testing
