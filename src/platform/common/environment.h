// Looking up the process environment as the board's programs do: names
// match with a to z compared without regard to case, the first entry in
// stored order wins.
#pragma once

#include <string_view>

namespace qdl {

// Whether entry ("NAME=value") is the variable name; then *value is the
// text after its "=". An empty name matches nothing.
bool EnvironmentEntryMatches(std::string_view entry, std::string_view name,
                             std::string_view* value);

// The value of the first entry of env (a null-terminated "NAME=value"
// array, in stored order) whose name matches; empty when none does.
std::string_view LookupEnvironment(const char* const* env, std::string_view name);

}  // namespace qdl
