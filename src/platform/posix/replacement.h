// Replacing a file whole, so that a reader only ever sees the old file or
// the new one, and a run that dies part way leaves the old file as it was.
//
// The new bytes go to an unnamed file in the target's directory
// (O_TMPFILE). Close() links it under a hidden name beside the target,
// ".<name>.tmp", and renames that over the target: one step for every
// reader. A process killed before that leaves nothing behind; one killed
// in the moment between the link and the rename leaves the hidden name
// holding a whole new file, which the next replacement of that target
// removes. A hidden name therefore never holds a file that is still being
// written, and two nodes replacing the same target at once each put a
// whole file in its place.
//
// Where the file system has no unnamed files, the hidden name is made at
// once (exclusively) and written; it is removed on every path but a kill,
// and a later run removes one that a kill left (one that is old enough
// not to be another node's, still being written).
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

// Tests: replace as on a file system without unnamed files.
void UseHiddenNamesOnly(bool only);

}  // namespace qdl::posix
