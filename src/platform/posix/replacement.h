// Replacing a file whole, so that a reader only ever sees the old file or
// the new one, and a run that dies part way leaves the old file as it was.
//
// The new bytes are held until Close(), then written to a hidden file
// beside the target, ".<name>.tmp", made exclusively and held with an
// exclusive open-file-description lock from its making, and renamed over
// the target: one step for every reader. The lock tells a file that a
// live node is writing from one that a killed run left: a later
// replacement of the same target takes the lock of a leftover at once,
// and only then removes it (another user's leftover that may not be
// opened is judged by its age, and removed where the directory allows).
// A live node's file (a stopped node's too), or something at the name
// that cannot be removed (a directory), is left alone: the new file then
// takes a name of this process's own, ".<name>.<pid>.tmp". SIGTERM and
// SIGHUP remove the hidden file before the process dies.
//
// Where the file system has no such locks, a hidden file less than a
// minute old counts as another node's work in progress, an older one as a
// leftover.
//
// The existing target is held open from the start with its share locks
// (the sharing of the open mode, as for any other open) until the rename.
// A link, FIFO, socket or device in the target's place is replaced by the
// new regular file and never opened for writing. The new file takes the
// old one's permission bits, its extended attributes (an ACL among them)
// and its group, and for root its owner. Where it could not (another's
// file and the run is not root, a group the run is no member of, an
// attribute the system refuses), or where no hidden file can be made or
// renamed into place (a directory that takes no new names from the run, a
// sticky one, a path whose hidden name would be too long), the old file is
// written in place at Close() through the descriptor already open, and cut
// to its new length: a reader may then see it half written. Without an
// old file the new one is then made at the target's name (at once, or at
// Close() where the rename was refused) and written at Close(); dropped
// unclosed, or not written whole, it goes again.
//
// What reaches the disk: a new file's bytes are put on the disk (a
// barrier, ReplaceBatch: one for many replacements) before it is renamed
// over the target, so that a power cut leaves the old file or the new
// one, whole. A new file made where no hidden name can serve is made
// unnamed (O_TMPFILE) and linked at the target's name once its bytes are
// on the disk: a kill or a cut leaves no file there or the whole one.
//
// A directory that gives up no name (append-only or immutable, chattr +a
// or +i) would keep every hidden file made in it, since it can neither be
// renamed over the target nor removed: where the file system tells so, or
// once a hidden file or a leftover there could not be removed, every file
// of that directory is written in place. What the file system says of a
// directory answers for it for a moment (kFreshMs), so that the targets of
// one directory in a row cost it one question.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>

#include "platform/platform.h"
#include "platform/posix/restore_signal.h"
#include "platform/posix/share_lock.h"

namespace qdl::posix {

// What the replacements of one run learn about directories: those where a
// name could not be given up, which take no further hidden file; and what
// the file system said last of a directory's attributes, which answers for
// it while it is fresh (kFreshMs: the banners of one directory come one
// after another, and a directory made append-only meanwhile is noticed
// that late at most).
struct ReplaceMemory {
  std::unordered_set<std::string> keeping_names;
  std::string asked;         // the directory
  bool asked_keeps = false;  // whether it keeps every name made in it
  std::int64_t asked_ms = 0;  // when it was asked (MonotonicMs)
};

class ReplaceBatch;

struct ReplaceTarget {
  std::string path;     // the system path of the target
  int old_fd = -1;      // the existing regular file, holding its share locks (owned)
  struct stat old {};   // its status, when old_fd >= 0
  mode_t umask = 022;   // the process's
  uid_t euid = 0;       // and its effective user and group
  gid_t egid = 0;
  // The share mode of a file that is made at the target's name and
  // written in place (none when empty).
  ShareRequest share;
  // The run's memory of its directories; none when null.
  ReplaceMemory* memory = nullptr;
  // Where a new file waits for its barrier with others; null: each is put
  // on the disk and in place at its Close().
  ReplaceBatch* batch = nullptr;
  // Called once the new file has taken the target's name, when the name
  // is new in its directory.
  std::function<void()> on_new_name;
};

// Starts the replacement: *file takes the new content; its Close() puts
// it in place. On failure old_fd is closed and the code returned (only
// when there is no old file to write in place, and no new one could be
// made at the name where the hidden one could not).
int StartReplacement(ReplaceTarget target, std::unique_ptr<OsFile>* file);

// Whether StartReplacement would start on target, asked without making
// anything: with an old file (old_fd) it always does; without, the
// directory must let the effective user make a name in it. 0 or the code.
int ProbeReplacement(const ReplaceTarget& target);

// The hidden name beside a target: ".<name>.tmp" in the same directory;
// with a process number, that process's own ".<name>.<process>.tmp". Of
// a name too long for that, as much as fits.
std::string HiddenNameFor(const std::string& target, long process = 0);

// The hidden file beside target as a replacement makes it: exclusively,
// with the permission bits perms (less the umask), open for reading and
// writing, locked, removed by SIGTERM and SIGHUP while *temp holds it; a
// killed run's leftover at the name is cleared first (as far as euid
// may), and a name that stays taken gives way to this process's own.
// *hidden is its name, *device (when given) its file system. 0 or an
// errno (EPERM: a leftover that stays, which euid may not remove).
int CreateHiddenFile(const std::string& target, mode_t perms, uid_t euid, std::string* hidden,
                     int* fd, SignalTemp* temp, dev_t* device = nullptr);

// Whether a directory keeps every name made in it (append-only or
// immutable, as the file system tells): a hidden file there could be
// neither renamed nor removed.
bool DirectoryKeepsNames(const std::string& directory);

// A new file whose bytes are written, waiting for the barrier that puts
// them on the disk: under its hidden name (a replacement), or unnamed
// (hidden empty: O_TMPFILE, to be linked at the target's name).
struct WrittenReplacement {
  ReplaceTarget target;
  std::string hidden;
  int fd = -1;  // the new file, open for reading and writing (owned)
  SignalTemp temp;
  dev_t device = 0;  // the file system it is on
};

// Puts a written replacement in place once its bytes are on the disk:
// renamed over the target, or linked at its name (where something of
// the name came meanwhile, another program's new file, that stays). A
// rename or a link the directory refuses writes the bytes in place, or at
// the target's name, and puts them on the disk itself. Every descriptor
// of it is closed. 0 or the code.
int PlaceWritten(WrittenReplacement& written);
// Drops one whose barrier failed: the new file goes, the old stays.
void DropWritten(WrittenReplacement& written);

}  // namespace qdl::posix
