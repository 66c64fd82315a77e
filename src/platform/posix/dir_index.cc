/*
 * Keeps one directory's names in a single buffer with sorted offsets into it, and finds them by
 * binary search. Scan fills both and notes the directory's identity and time, which Matches later
 * compares with a fresh stat. After the program makes a file itself, Add and NoteOwnChange update
 * the listing without another scan.
 */
#include "platform/posix/dir_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/common/fold.h"
#include "platform/posix/system_calls.h"

namespace qdl::posix {

namespace {

// How old a directory's last change must be before a listing without a
// change of our own is trusted: above any file system's clock tick and
// timestamp granularity.
constexpr time_t kTrustMarginSeconds = 2;

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Folded order, then exact bytes: the entries of one folded name are
// adjacent, and an exact name sorts among them where Find looks.
int CompareEntries(std::string_view a, std::string_view b) {
  const int folded = CompareFolded(a, b);
  return folded != 0 ? folded : a.compare(b);
}

}  // namespace

// The clock and the directory's time are read before its entries, so a change during the listing
// that moves the time makes Matches fail later. A failure before names_ is cleared keeps the old
// listing.
int DirIndex::Scan(const char* path) {
  timespec start{};
  clock_gettime(CLOCK_REALTIME, &start);
  const int fd = Sys().open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return errno;
  struct stat st {};
  if (Sys().fstat(fd, &st) != 0) {
    const int error = errno;
    Sys().close(fd);
    return error;
  }
  DIR* dir = Sys().fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    Sys().close(fd);
    return error;
  }
  names_.clear();
  order_.clear();
  for (;;) {
    // readdir returns null both at the end and on failure; only errno tells them apart.
    errno = 0;
    const dirent* entry = Sys().readdir(dir);
    if (entry == nullptr) break;
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    order_.push_back(static_cast<std::uint32_t>(names_.size()));
    names_.append(name, std::strlen(name) + 1);
  }
  const int error = errno;
  Sys().closedir(dir);
  if (error != 0) {
    names_.clear();
    order_.clear();
    return error;
  }
  std::sort(order_.begin(), order_.end(), [this](std::uint32_t a, std::uint32_t b) {
    return CompareEntries(NameAt(a), NameAt(b)) < 0;
  });
  names_.shrink_to_fit();
  order_.shrink_to_fit();
  device_ = st.st_dev;
  inode_ = st.st_ino;
  mtime_ = st.st_mtim;
  // With a margin of 2, a change in second 100 is trusted by a scan begun in second 103, not 102.
  trusted_ = st.st_mtim.tv_sec + kTrustMarginSeconds < start.tv_sec ||
             SameTime(st.st_mtim, own_mtime_);
  return 0;
}

// The search compares folded names only and lands on the first of a group: with FOO and foo
// stored, Foo gives FOO, while foo is reached by stepping on. The view points into names_, so a
// later Add or Scan may invalidate it.
std::string_view DirIndex::Find(std::string_view name) const {
  auto it = std::lower_bound(order_.begin(), order_.end(), name,
                             [this](std::uint32_t offset, std::string_view key) {
                               return CompareFolded(NameAt(offset), key) < 0;
                             });
  std::string_view first;
  for (; it != order_.end(); ++it) {
    const std::string_view entry = NameAt(*it);
    if (!SameFolded(entry, name)) break;
    if (entry == name) return entry;
    if (first.empty()) first = entry;
  }
  return first;
}

// The bytes go at the end of the buffer and only the offset is inserted in order, so offsets
// already stored stay valid. A NUL inside a name would cut it short in NameAt.
void DirIndex::Add(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return;
  auto it = std::lower_bound(order_.begin(), order_.end(), name,
                             [this](std::uint32_t offset, std::string_view key) {
                               return CompareEntries(NameAt(offset), key) < 0;
                             });
  if (it != order_.end() && NameAt(*it) == name) return;
  const auto offset = static_cast<std::uint32_t>(names_.size());
  names_.append(name);
  names_ += '\0';
  order_.insert(it, offset);
}

bool DirIndex::Matches(const struct stat& now) const {
  return SameDirectory(now) && SameTime(now.st_mtim, mtime_);
}

// Leaves trusted_ as it is; own_mtime_ takes effect at the next Scan.
void DirIndex::NoteOwnChange(const struct stat& now) {
  mtime_ = now.st_mtim;
  own_mtime_ = now.st_mtim;
}

}  // namespace qdl::posix
