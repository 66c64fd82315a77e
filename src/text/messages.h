// What the program tells the operator when something stands in its way:
// the console lines (each begins with the square bullet 0xFE and a blank)
// and the texts of the log entries, byte for byte, in one place. The code
// that reports a failure and the tests that check the report both take
// them from here.
#pragma once

#include <string_view>

#include "text/short_string.h"

namespace qdl::message {

// Configuration: each refusal is its first line, then the second.
inline constexpr std::string_view kNoFreeSpace =
    "\xFE Sorry, at least 256K of free disk space is needed to run ";  // + the program's path
inline constexpr std::string_view kSystemPathInvalid = "\xFE System Path Invalid.";
inline constexpr std::string_view kChangeQdl = "\xFE Please Change QDL Environment Variable.";
inline constexpr std::string_view kConfigNotFound = "\xFE CONFIG.QDL not found";
inline constexpr std::string_view kConstantsNotFound = "\xFE CONSTANT.QDL not found";
inline constexpr std::string_view kUseQdlset = "\xFE Use QDLSET.EXE to Create it";

// The activity log's path names no directory that exists.
inline constexpr std::string_view kInvalidLogPath = "\xFE Invalid Log Path : ";  // + the path

// The area lists could not be opened: the run ends with exit code 1.
inline constexpr std::string_view kExiting = "\xFE Exiting at Errorlevel 1";

// A data file that did not open, as the console and the log report it.
struct OpenReport {
  Text Console;
  Text Log;
};
// name is the upper-cased name that was opened; code the open's failure.
OpenReport DataFileNotOpened(int code, std::string_view name);

}  // namespace qdl::message
