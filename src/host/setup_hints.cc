/*
 * Forms the advice lines for failures of the setup and returns them; printing is left to the
 * caller. The path and the path_invalid flag decide which cause is named, and an unmapped drive is
 * tried before a missing directory. Paths are shown through one helper that adds the local file
 * name, and lines are finished by another that adds prefix and newline.
 */
#include "host/setup_hints.h"

#include <bitset>

#include "cli/identity.h"
#include "console/cp437.h"
#include "failure/failure.h"
#include "platform/common/path_parts.h"
#include "platform/platform.h"
#include "text/text.h"

namespace qdl {

namespace {

std::string Line(std::string_view text) {
  std::string line(kCommandName);
  line += ": ";
  line += text;
  line += '\n';
  return line;
}

// A board path and the file it stands for here, where the two differ:
// "C:\QDL\CONFIG.1 (/srv/bbs/QDL/CONFIG.1)".
std::string Named(std::string_view board_path) { return Cp437ToUtf8(board_path) + LocalNameNote(board_path); }

// The directory part of a board path, with its last separator.
std::string_view DirectoryOf(std::string_view path) {
  // Either separator counts, and it stays in the result: "C:\QDL\CONSTANT.QDL" gives "C:\QDL\".
  // Without one, "C:X.LOG" gives "C:" and "X.LOG" gives nothing. The result is a view into path
  // and must not outlive it.
  const std::size_t end = path.find_last_of("\\/");
  if (end != std::string_view::npos) return path.substr(0, end + 1);
  return HasDrive(path) ? path.substr(0, 2) : std::string_view();
}

// The line for a path on a drive that stands for no directory here; empty
// where the drive is mapped (or the system's own).
std::string UnmappedDrive(std::string_view path) {
  // HasDrive is asked first, so path[0] is read only where there is a drive letter.
  if (!HasDrive(path) || Os().DriveMapped(path[0])) return {};
  // A path "d:\logs" must name QDL_DRIVE_D, since variable names are case-sensitive on Unix
  // systems.
  const char letter = UpperCase(path.substr(0, 1)).view()[0];
  const std::string drive = std::string(1, letter) + ":";
  const std::string variable = "QDL_DRIVE_" + std::string(1, letter);
  return Line("the board's drive " + drive + " stands for no directory of this system: set " + variable +
              " to the directory that is its " + drive + "\\, e.g. " + variable + "=/srv/bbs");
}

// Where the system directory does not exist: the drive that is not mapped,
// or the directory.
std::string MissingSystemDirectory(std::string_view system_path) {
  // The drive goes first: while it stands for nothing, no directory on it can be found, and advice
  // about the directory would mislead.
  std::string drive = UnmappedDrive(system_path);
  if (!drive.empty()) return drive;
  return Line("the system directory " + Named(system_path) +
              " does not exist: set QDL to the board's system directory, the one that holds CONFIG.QDL");
}

}  // namespace

std::vector<std::string> ConfigurationHints(std::string_view system_path, std::uint8_t node, bool path_invalid) {
  // The names are appended directly, so system_path must already end with its separator: "C:\QDL\"
  // and node 3 give "C:\QDL\CONFIG.3".
  const Text node_file = Text(system_path) + "CONFIG." + IntToStr(node);
  const Text system_file = Text(system_path) + "CONFIG.QDL";
  std::vector<std::string> lines;
  lines.push_back(Line("the configuration was looked for, in this order, as"));
  lines.push_back(Line("  " + Named(node_file) + ", the node's, in the system directory"));
  std::string here = "  CONFIG.QDL in the current directory";
  // When the current directory cannot be told, the line simply ends without it.
  if (const std::string cwd = Os().CurrentDirectory(); !cwd.empty()) here += ", " + SystemTextToUtf8(cwd);
  lines.push_back(Line(here));
  lines.push_back(Line("  " + Named(system_file) + ", in the system directory"));
  // Checked before QDL itself, so a directory that does not exist is reported even when QDL is
  // unset.
  if (path_invalid) {
    lines.push_back(MissingSystemDirectory(system_path));
  } else if (Os().Environment("QDL").empty()) {
    lines.push_back(Line("QDL is not set, so the system directory is the current one: set QDL to the board's "
                         "system directory, the one that holds CONFIG.QDL"));
  } else {
    lines.push_back(Line("set QDL to the board's system directory, the one that holds CONFIG.QDL"));
  }
  return lines;
}

std::vector<std::string> ConstantsHints(std::string_view name, bool path_invalid) {
  std::vector<std::string> lines{Line("CONSTANT.QDL was looked for as " + Named(name) + ", in the system directory")};
  if (path_invalid) lines.push_back(MissingSystemDirectory(DirectoryOf(name)));
  return lines;
}

std::vector<std::string> LogPathHints(std::string_view path) {
  // An empty path has neither drive nor directory, so it must be caught before the lines below
  // would name an empty one.
  if (path.empty()) return {Line("the configuration names no log path: set one with QDLSET.EXE")};
  std::string drive = UnmappedDrive(path);
  if (!drive.empty()) return {drive};
  return {Line("the log's directory " + Named(DirectoryOf(path)) +
               " does not exist: make it, or set another log path in the configuration with QDLSET.EXE")};
}

std::string UnmappedDriveHint(std::string_view path) { return UnmappedDrive(path); }

}  // namespace qdl
