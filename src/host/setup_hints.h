// What to change, said once more on the standard error stream after a
// failure of the run's setup whose console lines are the board's own words
// and stay as they are: the board's drive that stands for no directory
// here and the variable that maps it, the system directory or the log's
// directory that is not there, and the files the configuration was looked
// for as, in order, each with the file it stands for on this machine.
// Each line begins "qdlbanr: "; while the console shows its screen they
// wait until it has given the terminal back (the refusal's Hints,
// failure/run_reports.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qdl {

// After "CONFIG.QDL not found" or, where the system directory does not
// exist (path_invalid), "System Path Invalid.".
std::vector<std::string> ConfigurationHints(std::string_view system_path, std::uint8_t node, bool path_invalid);
// After "CONSTANT.QDL not found", the file looked for named; path_invalid:
// the system directory does not exist.
std::vector<std::string> ConstantsHints(std::string_view name, bool path_invalid);
// After "Invalid Log Path : " and the path.
std::vector<std::string> LogPathHints(std::string_view path);

// Where a file of an area cannot be made (path not found): the line for
// its drive when that stands for no directory here; empty where it is
// mapped (or the path has no drive).
std::string UnmappedDriveHint(std::string_view path);

}  // namespace qdl
