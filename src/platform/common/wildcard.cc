/*
 * Matches names with "*" and "?", folding a to z, and lets a pattern's final ".*" also fit a name
 * without a dot.
 */
#include "platform/common/wildcard.h"

#include "platform/common/fold.h"

namespace qdl {

namespace {

// Iterative glob match with one back-track point: linear in practice and
// never recursive, whatever the pattern.
bool GlobMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  // star is the latest "*" met, and resume is where the name's part after that star's share
  // begins.
  std::size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || FoldByte(pattern[p]) == FoldByte(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the star takes one more byte. For *AB on AAB, B fails at the second A, so
      // matching restarts there and succeeds.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Pattern left over here means the name ended too soon.
  return p == pattern.size();
}

}  // namespace

bool HasWildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (GlobMatch(pattern, name)) return true;
  // FILES.* fits FILES through this second try, as FILES alone.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    return GlobMatch(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

}  // namespace qdl
