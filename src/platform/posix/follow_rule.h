// When a writer may follow a symbolic link in a file's place: the one rule
// for every file the program writes that may be a link (the activity log,
// the operator's outputs).
#pragma once

#include <sys/types.h>

namespace qdl::posix {

// Whether an open for writing may follow the link at path (true also
// when path is no link): not where its directory may be written by others
// and the link is another's (not the running user's, root's or the
// directory owner's), whose writes it could send to any file, as the
// kernel's protected symlinks rule a sticky directory.
bool MayFollow(const char* path, uid_t euid);

}  // namespace qdl::posix
