// The viewer's wildcards on Windows, where no shell expands them: "*" and
// "?" in any component of a file argument (FILES\AREA*\FL*.ASC), each
// directory's matches in the order of their names.
#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/fold.h"
#include "platform/common/wildcard.h"
#include "platform/named_files.h"
#include "platform/win32/win32_platform.h"

namespace qdl::win32 {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The start of an argument that no search looks into, as typed: a drive
// ("C:"), the root ("\"), or a server and its share ("\\SERVER\SHARE\"),
// with the separators after it.
std::size_t RootLength(std::string_view argument) {
  std::size_t at = 0;
  if (argument.size() >= 2 && IsSeparator(argument[0]) && IsSeparator(argument[1])) {
    at = 2;
    for (int part = 0; part < 2 && at < argument.size(); ++part) {
      while (at < argument.size() && !IsSeparator(argument[at])) ++at;
      if (at < argument.size()) ++at;
    }
  } else if (argument.size() >= 2 && argument[1] == ':') {
    at = 2;
  }
  while (at < argument.size() && IsSeparator(argument[at])) ++at;
  return at;
}

// A component of the argument and the separators typed after it.
struct Component {
  std::string name;
  std::string separators;
};

std::vector<Component> Components(std::string_view path) {
  std::vector<Component> parts;
  std::size_t at = 0;
  while (at < path.size()) {
    Component part;
    while (at < path.size() && !IsSeparator(path[at])) part.name += path[at++];
    while (at < path.size() && IsSeparator(path[at])) part.separators += path[at++];
    parts.push_back(std::move(part));
  }
  return parts;
}

// The names in directory (as typed, ending with a separator or empty)
// that pattern matches: directories when directories, else files; hidden
// ones and "." and ".." left out, as cmd's FOR leaves them. In the order
// of the names, a to z without regard to case.
std::vector<std::string> Matches(const std::string& directory, const std::string& pattern,
                                 bool directories) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((directory + pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string_view name = found.cFileName;
    const bool directory_entry = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Windows also matches a long name by its short one ("*.ASC" finds
    // FL00001.ASCII): each name is matched again by the rule the board's
    // programs use.
    if (directory_entry == directories && (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) == 0 &&
        name != "." && name != ".." && WildcardMatch(pattern, name)) {
      names.emplace_back(name);
    }
  } while (FindNextFileA(search, &found) != 0);
  FindClose(search);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const int folded = CompareFolded(a, b);
    return folded != 0 ? folded < 0 : a < b;
  });
  return names;
}

// Adds to *paths what parts[i] and those after it name below base: a
// component with wildcards is searched for, a directory's matches before
// the next directory's; one without is taken as typed, and a last one
// only where it is there.
void Expand(const std::string& base, const std::vector<Component>& parts, std::size_t i,
            std::vector<std::string>* paths) {
  const Component& part = parts[i];
  const bool last = i + 1 == parts.size();
  std::vector<std::string> names;
  if (HasWildcards(part.name)) {
    names = Matches(base, part.name, /*directories=*/!last);
  } else if (!last || GetFileAttributesA((base + part.name).c_str()) != INVALID_FILE_ATTRIBUTES) {
    names = {part.name};
  }
  for (const std::string& name : names) {
    std::string path = base + name + part.separators;
    if (last) {
      paths->push_back(std::move(path));
    } else {
      Expand(path, parts, i + 1, paths);
    }
  }
}

}  // namespace

std::vector<std::string> ExpandViewArgument(const std::string& argument) {
  const std::size_t root = RootLength(argument);
  const std::string_view rest = std::string_view(argument).substr(root);
  if (argument.find('\0') != std::string::npos || !HasWildcards(rest)) return {argument};
  std::vector<std::string> paths;
  Expand(argument.substr(0, root), Components(rest), 0, &paths);
  if (paths.empty()) return {argument};
  return paths;
}

}  // namespace qdl::win32
