// Who the program says it is, in one place: the header, the log's entries,
// the log path's tag and the reports on the standard error stream name it
// from here. Constants only, so any part of the program may use them.
#pragma once

#include <cstdint>
#include <string_view>

namespace qdl {

// The name the board's logs know the program by, at most 8 bytes.
inline constexpr std::string_view kProgramName = "QDLBANR";
// The program's tag, at most 3 bytes: what "*T" in the log path stands for.
inline constexpr std::string_view kProgramTag = "QHD";
// The edition the header and the log entries name.
inline constexpr std::string_view kEdition = "WIN32";
inline constexpr std::string_view kVersion = "v2.15g3";
// The build's year, month and day as digits, and the year's digit count
// as text: together they make the build string 11.01.14.
inline constexpr std::int32_t kBuildNumber = 110114;
inline constexpr std::string_view kBuildYear = "11";
// Who holds the copyright, as LICENSE says it; the programs are released
// under the MIT licence.
inline constexpr std::string_view kCopyrightLine = "Copyright (C) 2011-2026 the qdlbanr developers";
// Where the programs' help says to report bugs, as its last lines.
inline constexpr std::string_view kBugReportLine = "\nReport bugs to: <qdlbanr@example.org>\n";
// The command, as it begins every line on the standard error stream.
inline constexpr std::string_view kCommandName = "qdlbanr";

}  // namespace qdl
