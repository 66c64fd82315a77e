// A board path taken apart: where it starts, its directory components and
// its last name, and its exact translation to a system path.
//
// The board writes paths as DOS did: "\" or "/" between components, an
// optional drive "X:" in front. How a drive reaches a directory is the
// backend's (DriveRoots); the rest is the same on every system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qdl {

// "\" and "/" both separate components.
constexpr bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Whether the path starts with a drive: a letter a to z in either case,
// then ":".
bool HasDrive(std::string_view path);

// The directories the board's drive letters stand for.
class DriveRoots {
 public:
  virtual ~DriveRoots() = default;
  // The directory of a drive letter (either case), without a trailing
  // "/" (unless it is "/"); nullptr when the drive has no mapping.
  virtual const std::string* Root(char letter) = 0;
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

// False (nothing else set) when the path names a drive without a mapping.
// The parts refer to path, which must outlive them.
bool SplitPath(std::string_view path, DriveRoots* drives, PathParts* parts);

}  // namespace qdl
