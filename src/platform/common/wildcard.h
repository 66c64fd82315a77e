// DOS wildcards in the last component of a directory search.
#pragma once

#include <string_view>

namespace qdl {

bool HasWildcards(std::string_view name);

// "*" matches any run of bytes, "?" exactly one byte; a to z match either
// case, every other byte only itself. A pattern ending in ".*" also
// matches a name without that dot, so "*.*" matches every name and
// "AREA.*" matches "AREA".
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace qdl
