// Loading the host's configuration at the start of a run.
#pragma once

#include <cstdint>
#include <string_view>

#include "failure/run_reports.h"
#include "text/short_string.h"

namespace qdl {

// Checks the free disk space, switches off the interrupt keys, finds the
// system path and node number (node_argument: the rest of the command
// line's -N, which goes before the environment's TASK where it converts) and reads the constants and configuration
// records, then installs them all for the run (host_state.h). A failed
// check ends the run with its lines and exit code 1, a failed file
// operation with the operation's code; either way nothing is installed.
// A refusal's lines and what to change go to the reports.
void LoadConfiguration(std::string_view node_argument, RunReports& reports);

// The configuration file to use: system_path + base + "." + node when it
// exists, else base + ".QDL" in the current directory when that exists,
// else system_path + base + ".QDL".
Text ConfigFileName(std::string_view system_path, std::uint8_t node, std::string_view base);

}  // namespace qdl
