/*
 * Searches the array linearly and returns a view into its strings, valid only as long as they are.
 */
#include "platform/posix/environment.h"

#include "platform/posix/fold.h"

namespace qdl::posix {

std::string_view LookupEnvironment(char* const* env, std::string_view name) {
  if (env == nullptr || name.empty()) return std::string_view();
  for (; *env != nullptr; ++env) {
    const std::string_view entry(*env);
    // The '=' test keeps PATH from matching PATHEXT=x.
    if (entry.size() > name.size() && entry[name.size()] == '=' &&
        SameFolded(entry.substr(0, name.size()), name)) {
      return entry.substr(name.size() + 1);
    }
  }
  return std::string_view();
}

}  // namespace qdl::posix
