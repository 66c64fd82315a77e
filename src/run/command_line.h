// qdlbanr's command line, read once by the program's entry into one value
// and handed to whoever needs a part of it: the long options
// (long_options.h) and the board's keys, -FROM and -TO (the areas of the
// run), -N (the node) and -? or /? (the help).
#pragma once

#include <string>
#include <vector>

#include "banner/process_areas.h"
#include "run/long_options.h"
#include "text/params.h"
#include "text/short_string.h"

namespace qdl {

struct CommandLine {
  LongOptionChoice Options;
  // The board's keys (text/params.h) and what the run takes from them.
  BoardKeys Keys;
  AreaRange Areas;  // -FROM (else 1), -TO (else the area list's last)
  Text Node;        // the rest of -N: the node, where it converts
  bool Help = false;  // -? or /?
};

// Arguments 1 to N of the process (Platform::Argument).
std::vector<std::string> ProgramArguments();

// arguments: 1 to N, as ProgramArguments gives them.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace qdl
