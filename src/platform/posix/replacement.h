// Replacing a file whole, so that a reader only ever sees the old file or
// the new one, and a run that dies part way leaves the old file as it was.
//
// The new bytes go to a hidden file beside the target, ".<name>.tmp",
// made exclusively and held with an exclusive open-file-description lock
// while it is written; Close() renames it over the target: one step for
// every reader. The lock tells a file that a live node is writing from
// one that a killed run left: a later replacement of the same target
// takes the lock of a leftover at once, and only then removes it. So a
// kill leaves at most the one hidden file it was writing, the next run
// that writes that banner removes it, and a node still writing never
// loses its file. SIGTERM and SIGHUP remove it before the process dies.
//
// Where the file system has no such locks, a hidden file less than a
// minute old counts as another node's work in progress (waited for, then
// the target is left alone), an older one as a leftover.
//
// The existing target is held open from the start with its share locks
// (the sharing of the open mode, as for any other open) until the rename.
// A link, FIFO, socket or device in the target's place is replaced by the
// new regular file and never opened for writing. The new file takes the
// old one's permission bits, and its group (and owner, for root) where the
// system allows.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace qdl::posix {

struct ReplaceTarget {
  std::string path;     // the system path of the target
  int old_fd = -1;      // the existing regular file, holding its share locks (owned)
  struct stat old {};   // its status, when old_fd >= 0
  mode_t umask = 022;   // the process's
  uid_t euid = 0;       // and its effective user and group
  gid_t egid = 0;
  // Called once the new file has taken the target's name, when the name
  // is new in its directory.
  std::function<void()> on_new_name;
};

// Starts the replacement: *file takes the new content; its Close() puts
// it in place. On failure old_fd is closed and the code returned.
int StartReplacement(ReplaceTarget target, std::unique_ptr<OsFile>* file);

// The hidden name beside a target: ".<name>.tmp" in the same directory.
std::string HiddenNameFor(const std::string& target);

// Tests: replace as on a file system without open-file-description locks.
void UseNoLocks(bool none);

}  // namespace qdl::posix
