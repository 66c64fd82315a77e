// The barrier that keeps replaced files whole through a power cut, paid
// once for many.
//
// A file renamed over another before its bytes are on the disk can come
// back from a power cut empty, or full of NULs, where neither the old nor
// the new bytes are: the rename is journalled at once, the bytes reach
// the disk with the writeback, seconds later. So a replacement's new bytes
// go on the disk first, and only then is it renamed. One barrier per file
// is one journal commit and one flush of the disk's cache per banner,
// which more than doubles a run of a large board; here the replacements
// of a batch wait, their bytes written under their hidden names (each
// hidden file and yesterday's file still held, with their locks), until
// the batch is full or the run ends: then one syncfs per file system puts
// all of their bytes on the disk, and they are renamed into place. The
// names follow with the next batch's syncfs, the last ones with the one
// that Finish makes. A syncfs that fails (it also tells of other programs'
// failed writeback) has each file of the batch synced on its own, and a
// file that cannot be is dropped (its old file stays) and reported.
//
// A batch holds two descriptors per file: its size comes from the
// open-file limit (BatchLimit).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/posix/replacement.h"

namespace qdl::posix {

// The most replacements a batch holds: what the open-file limit
// (RLIMIT_NOFILE) leaves room for, two descriptors each beside the run's
// own files, and at most kMostBatched.
inline constexpr std::size_t kMostBatched = 1000;
std::size_t BatchLimit();

class ReplaceBatch {
 public:
  explicit ReplaceBatch(std::size_t limit) : limit_(limit < 1 ? 1 : limit) {}
  // Whatever is still waiting is put in place (a run that ends by a
  // failure keeps the banners it finished).
  ~ReplaceBatch();
  ReplaceBatch(const ReplaceBatch&) = delete;
  ReplaceBatch& operator=(const ReplaceBatch&) = delete;

  // A written replacement joins the batch; a full batch is committed.
  // 0, or the code of the first failure of that commit (*failed: the
  // target it concerns, when given).
  int Add(WrittenReplacement written, std::string* failed = nullptr);
  // A file written where it stands (in place): its file system gets its
  // barrier with the batch's next one. fd stays the caller's.
  void Written(int fd);
  // The barrier, then every waiting replacement in place.
  int Commit(std::string* failed = nullptr);
  // Commit, then the barrier for the names: everything written is on the
  // disk.
  int Finish(std::string* failed = nullptr);

  std::size_t limit() const { return limit_; }
  std::size_t waiting() const { return pending_.size(); }

 private:
  // A descriptor kept on each file system written since its last barrier.
  struct Unsynced {
    dev_t device;
    int fd;
  };
  void Note(dev_t device, int fd);
  void Synced(dev_t device);

  std::size_t limit_;
  std::vector<WrittenReplacement> pending_;
  std::vector<Unsynced> unsynced_;
};

// One replacement on its own: its bytes on the disk, then in place.
int PlaceAlone(WrittenReplacement& written);

}  // namespace qdl::posix
