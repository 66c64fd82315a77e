/*
 * Starts Windows programs with redirected standard streams and collects how they end. StartProcess
 * builds the command line and environment block, opens the stream handles and files the process
 * handle in a map under its process id. WaitProcess takes that handle out again, so an id can be
 * waited for once. StartHelperTest goes through StartProcess to run this same executable with a
 * one-test filter.
 */
#include "child_process.h"

#include <windows.h>

#include <map>

namespace qdl::win32::testing {

namespace {

// The handles of started processes, by process id, until they are waited for.
std::map<int, HANDLE>& Started() {
  static std::map<int, HANDLE> started;
  return started;
}

// One argument as the C runtime splits a command line: in quotes when it
// holds a blank or a quote or is empty; backslashes doubled before a quote.
void AppendQuoted(std::string& line, const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
    line += arg;
    return;
  }
  line += '"';
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // A backslash is special only before a quote: \" (one backslash, one quote) becomes three
    // backslashes and the quote, while the one in C:\my dir stays single.
    line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  // The closing quote follows, so a trailing run is doubled too; otherwise its last backslash
  // would make that quote literal.
  line.append(backslashes * 2, '\\');
  line += '"';
}

std::string Resolve(const std::string& program) {
  if (program.find_first_of("\\/:") != std::string::npos) return program;
  char self[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path(self, n);
  const std::size_t cut = path.find_last_of("\\/");
  return (cut == std::string::npos ? std::string() : path.substr(0, cut + 1)) + program;
}

HANDLE Inheritable(const std::string& path, DWORD access, DWORD disposition) {
  // TRUE marks the handle inheritable; without it the child would not receive the handle.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int StartProcess(const ProcessRequest& request) {
  const std::string program = Resolve(request.program);
  std::string line;
  AppendQuoted(line, program);
  for (const std::string& arg : request.args) {
    line += ' ';
    AppendQuoted(line, arg);
  }
  std::string block;
  // Each entry ends in a null and one more ends the block: A=1 and B=2 give A=1\0B=2\0\0.
  for (const std::string& entry : request.env) block += entry + '\0';
  block += '\0';

  HANDLE in = INVALID_HANDLE_VALUE;
  // The child gets an inheritable duplicate, so the closing loop below never touches the caller's
  // handle; a failed duplication falls back to NUL.
  if (request.input == nullptr ||
      DuplicateHandle(GetCurrentProcess(), request.input, GetCurrentProcess(), &in, 0, TRUE,
                      DUPLICATE_SAME_ACCESS) == 0) {
    in = Inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
  }
  HANDLE out = Inheritable(request.out_path, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = Inheritable(request.err_path, GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  // Only the startup fields become null; in, out and err keep their handles, to be closed below.
  for (const int stream : request.closed_streams) {
    (stream == 0 ? startup.hStdInput : stream == 1 ? startup.hStdOutput : startup.hStdError) = nullptr;
  }
  // The count decides, not the values. Detached, the child inherits nothing, yet both output files
  // exist, empty.
  const bool detached = request.closed_streams.size() >= 3;
  if (detached) startup.dwFlags = 0;
  PROCESS_INFORMATION started{};
  const BOOL ok = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE &&
                  err != INVALID_HANDLE_VALUE &&
                  CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, detached ? FALSE : TRUE,
                                 detached ? DETACHED_PROCESS : 0, block.data(),
                                 request.cwd.empty() ? nullptr : request.cwd.c_str(), &startup, &started);
  for (HANDLE h : {in, out, err}) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  if (!ok) return -1;
  CloseHandle(started.hThread);
  const int pid = static_cast<int>(started.dwProcessId);
  // The open handle keeps the exit code readable and Windows from reusing the id.
  Started()[pid] = started.hProcess;
  return pid;
}

ProcessEnd WaitProcess(int pid, int timeout_seconds) {
  ProcessEnd end;
  const auto found = Started().find(pid);
  if (found == Started().end()) return end;
  HANDLE process = found->second;
  // Erased before the wait: a second call with this id returns the defaults, -1 and not timed out.
  Started().erase(found);
  if (WaitForSingleObject(process, static_cast<DWORD>(timeout_seconds) * 1000) != WAIT_OBJECT_0) {
    TerminateProcess(process, 1);
    // Termination is asynchronous, so this waits until the process has really ended. A timeout of
    // 0 ends a running process at once.
    WaitForSingleObject(process, INFINITE);
    end.timed_out = true;
  }
  DWORD code = 0;
  // After a timeout exit_code stays -1, not the 1 given to TerminateProcess.
  if (GetExitCodeProcess(process, &code) != 0 && !end.timed_out) {
    end.exit_code = static_cast<int>(code);
  }
  CloseHandle(process);
  return end;
}

std::string ParentVariable(const char* name) {
  char value[32768];
  const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  // For a value too long for the buffer, n is the size needed, so that case also yields an empty
  // string.
  return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

int StartHelperTest(const std::string& test, const std::vector<std::string>& env,
                    const std::string& out_dir) {
  char self[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
  ProcessRequest request;
  request.program = std::string(self, n);
  request.args = {"--gtest_filter=" + test, "--gtest_also_run_disabled_tests"};
  request.env = env;
  request.env.push_back("SystemRoot=" + ParentVariable("SystemRoot"));
  request.env.push_back("PATH=" + ParentVariable("PATH"));
  request.out_path = out_dir + "\\OUT.TXT";
  request.err_path = out_dir + "\\ERR.TXT";
  return StartProcess(request);
}

}  // namespace qdl::win32::testing
