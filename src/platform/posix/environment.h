// Looking up the process environment as the board's programs do.
#pragma once

#include <string_view>

namespace qdl::posix {

// The value of the first entry of env (a null-terminated "NAME=value"
// array, in stored order) whose name equals name, a to z compared without
// regard to case; empty when none does.
std::string_view LookupEnvironment(char* const* env, std::string_view name);

}  // namespace qdl::posix
