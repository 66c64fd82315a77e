#include "platform/posix/index_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/posix/monotonic.h"
#include "platform/posix/system_calls.h"

namespace qdl::posix {

namespace {

// What an entry costs beyond its index: the key and the map's node.
std::size_t EntryBytes(const std::string& dir, const DirIndex& index) {
  return index.Bytes() + dir.capacity() + sizeof(DirIndex) + 64;
}

}  // namespace

int IndexStore::Current(const std::string& dir, bool recheck, DirIndex** index, bool* scanned) {
  auto it = map_.find(dir);
  if (it == map_.end()) {
    auto fresh = std::make_unique<DirIndex>();
    ++scans_;
    const int error = fresh->Scan(SystemPath(dir));
    if (error != 0) return error;
    fresh->checked_ms = MonotonicMs();
    it = map_.emplace(dir, Entry{std::move(fresh), 0}).first;
    if (scanned != nullptr) *scanned = true;
  } else if (recheck) {
    struct stat st {};
    if (Sys().stat(SystemPath(dir), &st) != 0) {
      const int error = errno;
      Drop(dir);
      return error;
    }
    it->second.index->checked_ms = MonotonicMs();
    if (!it->second.index->Matches(st) || !it->second.index->Trusted()) {
      ++scans_;
      const int error = it->second.index->Scan(SystemPath(dir));
      if (error != 0) {
        Drop(dir);
        return error;
      }
      if (scanned != nullptr) *scanned = true;
    }
  }
  Entry& entry = it->second;
  entry.index->last_use = ++clock_;
  bytes_ -= entry.bytes;
  entry.bytes = EntryBytes(it->first, *entry.index);
  bytes_ += entry.bytes;
  *index = entry.index.get();
  if (bytes_ > limit_) {
    Account(dir);
    *index = map_.at(dir).index.get();
  }
  return 0;
}

int IndexStore::Lookup(const std::string& dir, std::string_view name, bool recheck,
                       std::string* found) {
  DirIndex* index = nullptr;
  bool scanned = false;
  int error = Current(dir, recheck, &index, &scanned);
  if (error != 0) return error;
  std::string_view entry = index->Find(name);
  // A listing checked a moment ago answers for the directory by itself.
  const auto fresh = [index] { return index->Trusted() && MonotonicMs() - index->checked_ms < kFreshMs; };
  if (entry.empty() && !scanned && !recheck && !fresh()) {
    // Not in the listing: it holds only while the directory is unchanged.
    error = Current(dir, /*recheck=*/true, &index, &scanned);
    if (error != 0) return error;
    entry = index->Find(name);
  }
  if (entry.empty()) return ENOENT;
  found->assign(entry);
  return 0;
}

void IndexStore::Added(const std::string& dir, std::string_view name) {
  auto it = map_.find(dir);
  if (it == map_.end()) return;
  DirIndex& index = *it->second.index;
  struct stat st {};
  if (Sys().stat(SystemPath(dir), &st) != 0 || !index.SameDirectory(st)) {
    Drop(dir);
    return;
  }
  index.Add(name);
  index.NoteOwnChange(st);
  bytes_ -= it->second.bytes;
  it->second.bytes = EntryBytes(it->first, index);
  bytes_ += it->second.bytes;
  if (bytes_ > limit_) Account(dir);
}

void IndexStore::Drop(const std::string& dir) {
  auto it = map_.find(dir);
  if (it == map_.end()) return;
  bytes_ -= it->second.bytes;
  map_.erase(it);
}

// Over the limit: the least recently used indexes go until those that may
// go hold a quarter of the budget. The one in use (keep) and the few used
// last stay whatever their size, and the limit moves to half a budget
// above what is left: dropping stays rare even when a kept index is larger
// than the whole budget.
void IndexStore::Account(const std::string& keep) {
  constexpr std::size_t kAlwaysKept = 4;
  std::vector<std::pair<std::uint64_t, const std::string*>> by_use;
  by_use.reserve(map_.size());
  for (const auto& [dir, entry] : map_) {
    if (dir != keep) by_use.emplace_back(entry.index->last_use, &dir);
  }
  std::sort(by_use.begin(), by_use.end());
  by_use.resize(by_use.size() > kAlwaysKept - 1 ? by_use.size() - (kAlwaysKept - 1) : 0);
  std::size_t droppable = 0;
  for (const auto& [use, dir] : by_use) droppable += map_.at(*dir).bytes;
  std::vector<std::string> victims;
  for (const auto& [use, dir] : by_use) {
    if (droppable <= budget_ / 4) break;
    droppable -= map_.at(*dir).bytes;
    victims.push_back(*dir);
  }
  for (const std::string& dir : victims) Drop(dir);
  limit_ = bytes_ + budget_ / 2 > budget_ ? bytes_ + budget_ / 2 : budget_;
}

}  // namespace qdl::posix
