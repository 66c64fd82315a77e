// A board path taken apart: where it starts, its directory components and
// its last name, and its exact translation to a system path.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qdl::posix {

// The board's drives: drive X is the directory named by the environment
// variable QDL_DRIVE_X, read once per letter for the life of the map.
class DriveMap {
 public:
  // The directory of a drive letter (either case), without a trailing
  // "/" (unless it is "/"); nullptr when the drive has no mapping.
  const std::string* Root(char letter);

 private:
  std::array<std::string, 26> roots_;
  std::array<signed char, 26> state_{};  // 0 not read yet, 1 mapped, -1 unmapped
};

struct PathParts {
  bool drive = false;
  // Where the path starts: "" (the current directory), "/", or a drive's
  // directory.
  std::string root;
  // The directory part as written, made canonical for use as a key: a
  // start marker ("." relative, "/" absolute, "X:" a drive), then "/" and
  // each component with the case as written.
  std::string key;
  // The components of the directory part, "." dropped and ".." resolved
  // against the component before it (a leading ".." of a relative path is
  // kept; one at a root is dropped). Views into the path.
  std::vector<std::string_view> dirs;
  // The last name; empty when the path names a directory (it ends with a
  // separator, ".", "..", or is a root).
  std::string_view leaf;
  // The path with the case as written: root and components joined with
  // "/" (with a final "/" when it names a directory below its root).
  std::string exact;
};

// Appends a component to a system path with one "/" between.
void AppendComponent(std::string* path, std::string_view name);
// The path as opendir and stat take it ("" is the current directory).
inline const char* SystemPath(const std::string& path) {
  return path.empty() ? "." : path.c_str();
}

// False (nothing else set) when the path names a drive without a mapping.
// The parts refer to path, which must outlive them.
bool SplitPath(std::string_view path, DriveMap* drives, PathParts* parts);

}  // namespace qdl::posix
