// When a writer may follow a symbolic link in a file's place: the one rule
// for every file the program writes that may be a link (the activity log,
// the operator's outputs), applied to every link on the way.
#pragma once

#include <sys/types.h>

#include <string>

namespace qdl::posix {

// Whether an open for writing may follow the link at path (true also
// when path is no link): not where its directory may be written by others
// and the link is another's (not the running user's, root's or the
// directory owner's), whose writes it could send to any file, as the
// kernel's protected symlinks rule a sticky directory.
bool MayFollow(const char* path, uid_t euid);

// What a walk of the links on the way to what a path names found.
struct LinkWalk {
  bool allowed = true;  // MayFollow let every link be followed
  // The program's own descriptor that the path stands for (/dev/stdout,
  // /dev/fd/N, /proc/self/fd/N: an entry of the process's own fd
  // directory in /proc); -1 for none.
  int descriptor = -1;
};

// Follows path's links one by one, as the kernel would, each under
// MayFollow: the links that stand for the path's directories too when
// directories is true, else those of its last component and of every
// link's text on from there (the directories of the path itself were
// reached by the caller). A component that is not there, or a link whose
// text is no path (one of /proc to a pipe), ends the walk: the open that
// follows judges it.
LinkWalk WalkLinks(const std::string& path, uid_t euid, bool directories);

}  // namespace qdl::posix
