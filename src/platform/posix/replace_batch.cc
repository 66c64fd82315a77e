#include "platform/posix/replace_batch.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/errors.h"
#include "platform/posix/error_map.h"
#include "platform/posix/system_calls.h"

namespace qdl::posix {

namespace {

// Descriptors left to the run's own files beside a batch: the standard
// streams, the area lists, the log, the figures and a preview's page,
// the area's message and file list, a directory's listing.
constexpr rlim_t kOwnFiles = 64;

int Failed(int code, const WrittenReplacement& written, std::string* failed) {
  if (failed != nullptr) *failed = written.target.path;
  return code;
}

}  // namespace

std::size_t BatchLimit() {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMostBatched;
  if (limit.rlim_cur <= kOwnFiles + 2) return 1;
  return static_cast<std::size_t>(std::min<rlim_t>((limit.rlim_cur - kOwnFiles) / 2, kMostBatched));
}

ReplaceBatch::~ReplaceBatch() { static_cast<void>(Finish()); }

int ReplaceBatch::Add(WrittenReplacement written, std::string* failed) {
  pending_.push_back(std::move(written));
  return pending_.size() >= limit_ ? Commit(failed) : kOk;
}

void ReplaceBatch::Note(dev_t device, int fd) {
  for (const Unsynced& u : unsynced_) {
    if (u.device == device) return;
  }
  const int kept = Sys().fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (kept >= 0) unsynced_.push_back({device, kept});
}

void ReplaceBatch::Synced(dev_t device) {
  const auto it = std::find_if(unsynced_.begin(), unsynced_.end(), [device](const Unsynced& u) { return u.device == device; });
  if (it == unsynced_.end()) return;
  Sys().close(it->fd);
  unsynced_.erase(it);
}

void ReplaceBatch::Written(int fd) {
  struct stat st {};
  if (Sys().fstat(fd, &st) == 0) Note(st.st_dev, fd);
}

int ReplaceBatch::Commit(std::string* failed) {
  if (pending_.empty()) return kOk;
  // One barrier for each file system of the batch. It covers what was
  // written in place and the names renamed since its last one as well.
  std::vector<std::pair<dev_t, bool>> barriers;
  for (const WrittenReplacement& w : pending_) {
    if (std::any_of(barriers.begin(), barriers.end(), [&w](const auto& b) { return b.first == w.device; })) continue;
    const bool synced = Sys().syncfs(w.fd) == 0;
    barriers.emplace_back(w.device, synced);
    if (synced) Synced(w.device);
  }
  int first = kOk;
  for (WrittenReplacement& w : pending_) {
    const bool synced =
        std::find_if(barriers.begin(), barriers.end(), [&w](const auto& b) { return b.first == w.device; })->second;
    if (!synced && Sys().fdatasync(w.fd) != 0) {
      const int code = ErrnoCode(errno);
      if (first == kOk) first = Failed(code, w, failed);
      DropWritten(w);
      continue;
    }
    Note(w.device, w.fd);  // its name is on the disk with the next barrier
    const int code = PlaceWritten(w);
    if (code != kOk && first == kOk) first = Failed(code, w, failed);
  }
  pending_.clear();
  return first;
}

int ReplaceBatch::Finish(std::string* failed) {
  int first = Commit(failed);
  for (const Unsynced& u : unsynced_) {
    if (Sys().syncfs(u.fd) != 0 && Sys().fsync(u.fd) != 0 && first == kOk) {
      first = ErrnoCode(errno);
      if (failed != nullptr) failed->clear();
    }
    Sys().close(u.fd);
  }
  unsynced_.clear();
  return first;
}

int PlaceAlone(WrittenReplacement& written) {
  if (Sys().fdatasync(written.fd) != 0) {
    const int code = ErrnoCode(errno);
    DropWritten(written);
    return code;
  }
  return PlaceWritten(written);
}

}  // namespace qdl::posix
