// Loading the host's configuration at the start of a run.
#pragma once

#include <string_view>

#include "text/short_string.h"

namespace qdl {

// Checks the free disk space, switches off the interrupt keys, sets the
// system path and node number and reads the constants and configuration
// records. A failed check ends the run with its lines and exit code 1; a
// failed file operation ends it with the operation's code.
void LoadConfiguration();

// The configuration file to use: SystemPath + base + "." + node when it
// exists, else base + ".QDL" in the current directory when that exists,
// else SystemPath + base + ".QDL".
Text ConfigFileName(std::string_view base);

}  // namespace qdl
