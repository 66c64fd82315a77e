// The directory indexes of a run, keyed by the directory's system path.
//
// An index is read once and kept; it is checked against the directory's
// modification time (one stat) only when a name is not in it and the last
// check is older than kFreshMs (a run that asks for many missing names in
// one directory does not stat it for each), and read again only when the
// directory changed. A name another program adds in a case of its own is
// thus found at most kFreshMs late; the program's own new names at once. Past a memory budget the least
// recently used indexes are dropped (and read again if needed later); the
// few used last are never dropped, so a directory of 65,535 areas that is
// larger than the budget by itself stays while its areas come and go.
#pragma once

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/posix/dir_index.h"
#include "platform/posix/monotonic.h"

namespace qdl::posix {

// A directory's system path as opendir and stat take it ("" is the
// current directory).
inline const char* SystemPath(const std::string& path) {
  return path.empty() ? "." : path.c_str();
}

class IndexStore {
 public:
  explicit IndexStore(std::size_t budget_bytes = std::size_t{1} << 20)
      : budget_(budget_bytes), limit_(budget_bytes) {}

  bool Loaded(const std::string& dir) const { return map_.count(dir) != 0; }

  // Finds name in dir as DirIndex::Find does. With recheck, a loaded index
  // is checked against the directory first. Returns 0 (*found set),
  // ENOENT when dir holds no such name, or the errno that kept dir from
  // being listed.
  int Lookup(const std::string& dir, std::string_view name, bool recheck, std::string* found);

  // Whether a name of dir (checked against the directory first) satisfies
  // match: 0 yes, ENOENT no, or the errno of the listing.
  template <typename Match>
  int Any(const std::string& dir, Match&& match) {
    DirIndex* index = nullptr;
    const int error = Current(dir, /*recheck=*/true, &index, nullptr);
    if (error != 0) return error;
    return index->Any(match) ? 0 : ENOENT;
  }

  // The program made path (dir, name): added to a loaded index.
  void Added(const std::string& dir, std::string_view name);
  void Drop(const std::string& dir);

  std::size_t Bytes() const { return bytes_; }
  // Directory listings read so far.
  std::size_t Scans() const { return scans_; }

 private:
  // The index of dir, read when missing and, with recheck, checked against
  // the directory. *scanned tells whether it was read by this call.
  int Current(const std::string& dir, bool recheck, DirIndex** index, bool* scanned);
  void Account(const std::string& keep);

  struct Entry {
    std::unique_ptr<DirIndex> index;
    std::size_t bytes = 0;
  };
  std::unordered_map<std::string, Entry> map_;
  std::size_t budget_;
  std::size_t limit_;  // bytes_ past which Account runs
  std::size_t bytes_ = 0;
  std::uint64_t clock_ = 0;
  std::size_t scans_ = 0;
};

}  // namespace qdl::posix
