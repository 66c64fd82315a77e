// The names of one directory, for finding a name without regard to case.
//
// Compact on purpose: a board can keep 65,535 area directories side by
// side. The names sit back to back in one buffer (each ended by a NUL) and
// a vector of 32-bit offsets keeps them sorted by the upper-cased name (a
// to z folded, then the exact bytes), so a lookup is a binary search and a
// 65,535-entry directory costs about its names' length plus 5 bytes an
// entry.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace qdl::posix {

class DirIndex {
 public:
  // Reads the directory (".", ".." left out) and notes its identity and
  // modification time. Returns 0 or the errno of the failure.
  int Scan(const char* path);

  // The entry named name: the exact one if there is one, else the first
  // that matches without regard to case; empty when none does.
  std::string_view Find(std::string_view name) const;
  // Whether any entry satisfies match(name).
  template <typename Match>
  bool Any(Match&& match) const {
    for (std::uint32_t offset : order_) {
      if (match(NameAt(offset))) return true;
    }
    return false;
  }
  void Add(std::string_view name);
  std::size_t size() const { return order_.size(); }
  std::size_t Bytes() const { return names_.capacity() + order_.capacity() * sizeof(std::uint32_t); }

  // Revalidation. The listing holds while the directory's identity and
  // modification time are those noted. A listing taken in the same clock
  // tick as the directory's last change could miss a name added in that
  // tick without the time moving, so it is trusted only when the change is
  // older than a margin, or is the program's own (see NoteOwnChange).
  bool Matches(const struct stat& now) const;
  bool SameDirectory(const struct stat& now) const {
    return now.st_dev == device_ && now.st_ino == inode_;
  }
  bool Trusted() const { return trusted_; }
  // The program changed the directory itself (made a file it has added):
  // the listing holds for the time it has now.
  void NoteOwnChange(const struct stat& now);

  std::uint64_t last_use = 0;
  // When the listing was last read or checked against the directory, on
  // the monotonic clock (IndexStore).
  std::int64_t checked_ms = 0;

 private:
  std::string_view NameAt(std::uint32_t offset) const {
    return std::string_view(names_.data() + offset);
  }

  std::string names_;
  std::vector<std::uint32_t> order_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  timespec mtime_{};
  timespec own_mtime_{};
  bool trusted_ = false;
};

}  // namespace qdl::posix
