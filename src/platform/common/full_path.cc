#include "platform/common/full_path.h"

#include <string>
#include <vector>

#include "platform/common/path_parts.h"

namespace qdl {

std::string ExpandFullPath(std::string_view path, std::string_view cwd) {
  std::string joined;
  if (HasDrive(path) || (!path.empty() && IsSeparator(path[0]))) {
    joined.assign(path);
  } else {
    joined.assign(cwd);
    if (!path.empty() && (joined.empty() || !IsSeparator(joined.back()))) joined += '/';
    joined.append(path);
  }

  // The root: a drive and the separators after it, or the leading
  // separators. What follows is components, each with the run of
  // separators after it.
  std::size_t root = HasDrive(joined) ? 2 : 0;
  while (root < joined.size() && IsSeparator(joined[root])) ++root;

  struct Piece {
    std::size_t begin, end;  // the component and its separators
  };
  std::vector<Piece> kept;
  std::size_t i = root;
  while (i < joined.size()) {
    std::size_t name_end = i;
    while (name_end < joined.size() && !IsSeparator(joined[name_end])) ++name_end;
    std::size_t end = name_end;
    while (end < joined.size() && IsSeparator(joined[end])) ++end;
    const std::string_view name(joined.data() + i, name_end - i);
    const bool separated = end > name_end;
    const bool dots = name == "." || name == "..";
    if (name == ".." && !kept.empty()) kept.pop_back();
    if (!dots) {
      kept.push_back({i, end});
    } else if (!separated && !kept.empty()) {
      // A last "." or ".." names the directory before it: no separator
      // after that one.
      Piece& last = kept.back();
      while (last.end > last.begin && IsSeparator(joined[last.end - 1])) --last.end;
    }
    i = end;
  }

  std::string out(joined, 0, root);
  for (const Piece& piece : kept) out.append(joined, piece.begin, piece.end - piece.begin);
  return out;
}

}  // namespace qdl
