// The file-existence test and its shared result code.
#pragma once

#include <cstdint>
#include <string_view>

namespace qdl {

// A directory search for name, every kind of entry counting (directories
// too); wildcards in the name act as wildcards. Leaves the search's code in
// SearchError: 0 found, 2 no such entry in an existing directory, 3 a
// directory on the way does not exist.
bool FileExists(std::string_view name);

// The code of the last FileExists; kept until the next one.
std::int32_t SearchError();

}  // namespace qdl
