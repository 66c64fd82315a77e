// The file-existence test: a directory search whose code travels as a
// value.
#pragma once

#include <string_view>

namespace qdl {

// A directory search for name, every kind of entry counting (directories
// too); wildcards in the name act as wildcards. The search's code: 0
// found, 2 no such entry in an existing directory, 3 a directory on the
// way does not exist.
int SearchFile(std::string_view name);

// Whether the search finds name (SearchFile gives 0).
bool FileExists(std::string_view name);

}  // namespace qdl
