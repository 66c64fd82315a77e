// Files that the operator names on the viewer's command line: paths of
// this system as given, not the board's (no drive letters, no search
// without regard to case, no share convention).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qdl {

// Display files are small; a larger one is refused rather than read.
inline constexpr std::size_t kViewFileLimit = std::size_t{16} << 20;

// The files one argument of the viewer names. Where no shell expands
// wildcards for the program (Windows), "*" and "?" in the argument's last
// component are expanded here: the files that match, in the order of their
// names (a to z without regard to case), directories and hidden files left
// out as cmd's FOR leaves them; an argument that matches no file stays as
// it is, to be refused as missing. Elsewhere the shell has expanded them:
// the argument as it is.
std::vector<std::string> ExpandViewArgument(const std::string& argument);

// Reads the whole of a regular file or a character device, at most
// kViewFileLimit bytes. Never waits for a writer: a FIFO or a socket is
// refused without being read, and so is a directory. On failure *why says
// in a few words what stood in the way ("is a directory").
bool ReadViewFile(const std::string& path, std::string* bytes, std::string* why);

// Makes bytes the whole of the file path: written to a new file beside it,
// then renamed over it, so that a failed write leaves what was there.
bool WriteViewFile(const std::string& path, std::string_view bytes, std::string* why);

}  // namespace qdl
