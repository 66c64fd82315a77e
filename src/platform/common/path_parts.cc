#include "platform/common/path_parts.h"

#include "platform/common/fold.h"

namespace qdl {

namespace {

// Where the path starts: root and the key's start marker; *next is the
// first byte after a drive. False for a drive without a mapping.
bool SplitStart(std::string_view path, DriveRoots* drives, PathParts* parts, std::size_t* next) {
  *next = 0;
  if (HasDrive(path)) {
    const std::string* root = drives->Root(path[0]);
    if (root == nullptr) return false;
    parts->drive = true;
    parts->root = *root;
    parts->key.assign(1, FoldByte(path[0]));
    parts->key += ':';
    *next = 2;
  } else if (!path.empty() && IsSeparator(path[0])) {
    parts->drive = false;
    parts->root.assign("/");
    parts->key.assign("/");
  } else {
    parts->drive = false;
    parts->root.clear();
    parts->key.assign(".");
  }
  return true;
}

// The components of what follows the start into *names: "." dropped, ".."
// taking the component before it away (kept at the front of a relative
// path, dropped at a root). Returns whether the path names a directory:
// it ends with a separator, ".", "..", or has no component at all.
bool SplitComponents(std::string_view rest, bool rooted, std::vector<std::string_view>* names) {
  std::size_t depth = 0;  // components below the start, leading ".." not counted
  bool names_directory = true;
  std::size_t i = 0;
  while (i < rest.size()) {
    if (IsSeparator(rest[i])) {
      ++i;
      names_directory = true;
      continue;
    }
    std::size_t end = i;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string_view name = rest.substr(i, end - i);
    i = end;
    names_directory = name == "." || name == "..";
    if (name == ".") continue;
    if (name == "..") {
      if (depth > 0) {
        names->pop_back();
        --depth;
      } else if (!rooted) {
        names->push_back(name);
      }
      continue;
    }
    names->push_back(name);
    ++depth;
  }
  return names_directory;
}

// The key and the exact path from the root, the directories and the leaf.
void JoinParts(PathParts* parts) {
  for (std::string_view name : parts->dirs) {
    parts->key += '/';
    parts->key.append(name);
  }
  parts->exact = parts->root;
  for (std::string_view name : parts->dirs) AppendComponent(&parts->exact, name);
  if (!parts->leaf.empty()) {
    AppendComponent(&parts->exact, parts->leaf);
  } else if (!parts->dirs.empty()) {
    parts->exact += '/';
  } else if (parts->exact.empty()) {
    parts->exact = ".";
  }
}

}  // namespace

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0]);
}

void AppendComponent(std::string* path, std::string_view name) {
  if (!path->empty() && path->back() != '/') *path += '/';
  path->append(name);
}

bool SplitPath(std::string_view path, DriveRoots* drives, PathParts* parts) {
  parts->dirs.clear();
  parts->leaf = std::string_view();
  std::size_t next = 0;
  if (!SplitStart(path, drives, parts, &next)) return false;
  const bool rooted = parts->key != ".";
  const bool names_directory = SplitComponents(path.substr(next), rooted, &parts->dirs);
  if (!names_directory && !parts->dirs.empty()) {
    parts->leaf = parts->dirs.back();
    parts->dirs.pop_back();
  }
  JoinParts(parts);
  return true;
}

}  // namespace qdl
