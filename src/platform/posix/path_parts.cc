/*
 * Splits a path in one left-to-right scan, then builds its strings from the result. The start of
 * the path picks the root and the key's marker, with DriveMap supplying and remembering drive
 * directories. The scan collects components in dirs, and the last one moves to leaf unless the
 * path names a directory. The key is built from dirs alone, while exact also takes the root and
 * the leaf.
 */
#include "platform/posix/path_parts.h"

#include <cstdlib>

namespace qdl::posix {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

const std::string* DriveMap::Root(char letter) {
  if (!IsLetter(letter)) return nullptr;
  // Clearing bit 0x20 makes an ASCII letter upper-case: 'c' (0x63) becomes 'C' (0x43), index 2.
  const int i = (letter & ~0x20) - 'A';
  if (state_[i] == 0) {
    char name[] = "QDL_DRIVE_X";
    // sizeof counts the terminating NUL, so the X is at size minus 2.
    name[sizeof(name) - 2] = static_cast<char>('A' + i);
    const char* value = std::getenv(name);
    std::string root = value != nullptr ? value : "";
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    // Unset and empty variables are both stored as -1, so getenv is not asked again.
    state_[i] = root.empty() ? -1 : 1;
    roots_[i] = std::move(root);
  }
  return state_[i] > 0 ? &roots_[i] : nullptr;
}

void AppendComponent(std::string* path, std::string_view name) {
  if (!path->empty() && path->back() != '/') *path += '/';
  path->append(name);
}

bool SplitPath(std::string_view path, DriveMap* drives, PathParts* parts) {
  parts->dirs.clear();
  parts->leaf = std::string_view();
  std::size_t i = 0;
  if (path.size() >= 2 && path[1] == ':' && IsLetter(path[0])) {
    const std::string* root = drives->Root(path[0]);
    if (root == nullptr) return false;
    parts->drive = true;
    parts->root = *root;
    parts->key.assign(1, static_cast<char>(path[0] & ~0x20));
    parts->key += ':';
    // Scanning resumes after the colon, so "C:a" and "C:\a" give the same parts.
    i = 2;
  } else if (!path.empty() && IsSeparator(path[0])) {
    parts->drive = false;
    parts->root.assign("/");
    parts->key.assign("/");
  } else {
    parts->drive = false;
    parts->root.clear();
    parts->key.assign(".");
  }
  const bool rooted = parts->key != ".";

  std::vector<std::string_view>& names = parts->dirs;
  std::size_t depth = 0;  // components below the root, leading ".." not counted
  bool names_directory = true;
  while (i < path.size()) {
    if (IsSeparator(path[i])) {
      ++i;
      names_directory = true;
      continue;
    }
    std::size_t end = i;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string_view name = path.substr(i, end - i);
    i = end;
    names_directory = name == "." || name == "..";
    if (name == ".") continue;
    if (name == "..") {
      // In "../../a" depth stays 0 and both ".." are kept; in "a/../b" the ".." removes "a".
      if (depth > 0) {
        names.pop_back();
        --depth;
      } else if (!rooted) {
        names.push_back(name);
      }
      continue;
    }
    names.push_back(name);
    ++depth;
  }
  // "a/./b/../c" leaves a and c here: c becomes the leaf, the key is "./a" and exact is "a/c".
  if (!names_directory && !names.empty()) {
    parts->leaf = names.back();
    names.pop_back();
  }

  for (std::string_view name : names) {
    parts->key += '/';
    parts->key.append(name);
  }
  parts->exact = parts->root;
  for (std::string_view name : names) AppendComponent(&parts->exact, name);
  if (!parts->leaf.empty()) {
    AppendComponent(&parts->exact, parts->leaf);
  } else if (!names.empty()) {
    parts->exact += '/';
  } else if (parts->exact.empty()) {
    parts->exact = ".";
  }
  return true;
}

}  // namespace qdl::posix
