/*
 * Decides whether the symbolic links on a path may be followed, judging by who owns each link and
 * who can write to its directory. WalkLinks resolves the path one component at a time, asks
 * MayFollow at each link it meets and puts the link's target in front of what is still to walk.
 * Where a system call fails it returns early and leaves the error to the open.
 */
#include "platform/posix/follow_rule.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include "platform/posix/system_calls.h"

namespace qdl::posix {

namespace {

// Links followed before the system says ELOOP.
constexpr int kMostLinks = 40;

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The components of a path, in order ("." and empty ones left out).
void PushComponents(std::string_view path, std::deque<std::string>* rest) {
  std::deque<std::string> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  // Goes in front of what is left: a link to x/y met with b still to come leaves x, y, b.
  rest->insert(rest->begin(), parts.begin(), parts.end());
}

bool AllDigits(std::string_view text) {
  // Nine digits at most keep std::stoi within the range of an int.
  if (text.empty() || text.size() > 9) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Whether dir, free of links, is the process's own descriptors in /proc
// (/proc/<pid>/fd, or a thread's /proc/<pid>/task/<tid>/fd).
bool IsOwnFdDirectory(const std::string& dir) {
  const std::string own = "/proc/" + std::to_string(getpid());
  if (dir == own + "/fd") return true;
  if (!dir.starts_with(own + "/task/") || !dir.ends_with("/fd")) return false;
  // Cuts out the thread number: "/task/" is 6 characters and "/fd" is 3, so "/proc/12/task/34/fd"
  // leaves "34".
  return AllDigits(std::string_view(dir).substr(own.size() + 6, dir.size() - own.size() - 9));
}

}  // namespace

// A link in a directory that neither group nor others can write to is followed whoever owns it.
// Elsewhere its owner must be euid, root or the directory's owner. If the directory cannot be
// examined, the answer is no.
bool MayFollow(const char* path, uid_t euid) {
  struct stat link {}, dir {};
  if (Sys().lstat(path, &link) != 0 || !S_ISLNK(link.st_mode)) return true;  // a loop on the way: the open says so
  const char* slash = std::strrchr(path, '/');
  const std::string parent = slash == nullptr ? "." : slash == path ? "/" : std::string(path, slash);
  if (Sys().stat(parent.c_str(), &dir) != 0) return false;
  if ((dir.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
  return link.st_uid == euid || link.st_uid == 0 || link.st_uid == dir.st_uid;
}

LinkWalk WalkLinks(const std::string& path, uid_t euid, bool directories) {
  LinkWalk walk;
  // done: the part reached so far, free of links; rest: what follows.
  std::string done;
  std::deque<std::string> rest;
  if (directories || path.find('/') == std::string::npos) {
    if (!path.starts_with('/')) {
      char cwd[PATH_MAX];
      if (Sys().getcwd(cwd, sizeof cwd) == nullptr) return walk;
      done = cwd;
    }
    PushComponents(path, &rest);
  } else {
    done = ParentOf(path);
    PushComponents(path.substr(path.rfind('/') + 1), &rest);
  }
  // The root is kept as an empty string, so that appending "/" and a name gives "/etc" and not
  // "//etc".
  if (done == "/") done.clear();
  for (int followed = 0; !rest.empty();) {
    const std::string part = rest.front();
    rest.pop_front();
    if (part == "..") {
      done = done.empty() ? done : ParentOf(done);
      if (done == "/") done.clear();
      continue;
    }
    // A last component such as 3 here names a descriptor of this process, so its number is
    // reported and the entry is not read as a link.
    if (rest.empty() && AllDigits(part) && IsOwnFdDirectory(done)) {
      walk.descriptor = std::stoi(part);
      return walk;
    }
    const std::string at = std::string(done).append("/").append(part);
    struct stat st {};
    if (Sys().lstat(at.c_str(), &st) != 0) return walk;
    if (!S_ISLNK(st.st_mode)) {
      done = at;
      continue;
    }
    if (!MayFollow(at.c_str(), euid)) {
      walk.allowed = false;
      return walk;
    }
    if (++followed > kMostLinks) return walk;  // the open says ELOOP
    char text[PATH_MAX];
    const ssize_t n = Sys().readlink(at.c_str(), text, sizeof text);
    // A result that fills the buffer may have been cut short, so it is not used; an empty one
    // would break next.front().
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof text) return walk;
    const std::string_view next(text, static_cast<std::size_t>(n));
    // An absolute target starts again from the root; a relative one continues from the directory
    // that holds the link.
    if (next.front() == '/') done.clear();
    PushComponents(next, &rest);
  }
  return walk;
}

}  // namespace qdl::posix
