/*
 * Passes a name to the platform's directory search; only kOk means found.
 */
#include "host/file_exists.h"

#include "platform/errors.h"
#include "platform/platform.h"

namespace qdl {

int SearchFile(std::string_view name) { return Os().Search(name); }

bool FileExists(std::string_view name) { return SearchFile(name) == kOk; }

}  // namespace qdl
