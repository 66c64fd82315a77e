/*
 * Scans entries in stored order and returns views into them, so a value is valid only as long as
 * its entry.
 */
#include "platform/common/environment.h"

#include "platform/common/fold.h"

namespace qdl {

bool EnvironmentEntryMatches(std::string_view entry, std::string_view name,
                             std::string_view* value) {
  // The size test comes first and keeps the index within the entry. QDLBBSX fails for QDLBBS
  // because its seventh byte is X, not "=".
  if (name.empty() || entry.size() <= name.size() || entry[name.size()] != '=' ||
      !SameFolded(entry.substr(0, name.size()), name)) {
    return false;
  }
  *value = entry.substr(name.size() + 1);
  return true;
}

std::string_view LookupEnvironment(const char* const* env, std::string_view name) {
  if (env == nullptr) return std::string_view();
  std::string_view value;
  for (; *env != nullptr; ++env) {
    if (EnvironmentEntryMatches(*env, name, &value)) return value;
  }
  return std::string_view();
}

}  // namespace qdl
