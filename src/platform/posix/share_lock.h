// Share modes between programs, on open-file-description locks.
//
// The convention. Every open of a file holds shared locks (fcntl
// F_OFD_SETLK, F_RDLCK) on reserved bytes far beyond any real data, at
// BASE = 2^62:
//   BASE+0  the open reads the file
//   BASE+1  the open writes the file
//   BASE+2  the open denies others reading
//   BASE+3  the open denies others writing
// An open locks the bytes of its own access and of its own denials, then
// tests (F_OFD_GETLK with an F_WRLCK request) the opposing bytes for locks
// held by any other open: its reading against BASE+2, its writing against
// BASE+3, its denying reading against BASE+0 and its denying writing
// against BASE+1. Any lock found is a sharing conflict: the open is closed
// again and refused. Locking before testing means that of two opens made
// at the same moment at least one sees the other. The share byte of the
// open mode decides the denials: 0x00 and 0x10 deny both, 0x20 writing,
// 0x30 reading, 0x40 nothing. A shared lock needs a descriptor open for
// reading, so an open for writing only is made read-write underneath. The
// locks belong to the open file description: they go when it is closed or
// the process ends, never with another descriptor of the same process.
// Where the file system has no such locks, files are opened without them.
#pragma once

#include "platform/platform.h"

namespace qdl::posix {

struct ShareRequest {
  bool reads = false;
  bool writes = false;
  bool denies_read = false;
  bool denies_write = false;
};

ShareRequest ShareOf(OpenMode mode);

// Takes the locks of the convention on fd (open for reading unless
// can_lock is false: then only the tests are made). Returns 0, or
// kSharingViolation; fd must then be closed, which drops what was taken.
int TakeShareLocks(int fd, const ShareRequest& request, bool can_lock = true);

}  // namespace qdl::posix
