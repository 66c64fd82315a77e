// The order of a run, from the console's preparation to the exit code.
#pragma once

namespace qdl {

// Never returns: the run ends with its exit code (RunEnd), 0 after the
// area run or the help, 1 when the configuration, the log path or the area
// list files fail, the code of a failed file operation otherwise.
[[noreturn]] void RunDriver();

}  // namespace qdl
