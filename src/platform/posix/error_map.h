// The one translation from an errno value to the program's error codes.
#pragma once

namespace qdl::posix {

// What ENOENT means at the point it was seen: the name is missing from a
// directory that exists (2), or the directory itself is missing (3).
enum class Missing { kFile, kPath };

// errno -> code of errors.h; 0 stays 0.
int ErrnoCode(int error, Missing missing = Missing::kFile);

}  // namespace qdl::posix
