/*
 * Examines the link itself with lstat, then its parent directory with stat, and decides from mode
 * bits and owners.
 */
#include "platform/posix/follow_rule.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "platform/posix/system_calls.h"

namespace qdl::posix {

bool MayFollow(const char* path, uid_t euid) {
  struct stat link {}, dir {};
  if (Sys().lstat(path, &link) != 0 || !S_ISLNK(link.st_mode)) return true;  // a loop on the way: the open says so
  const char* slash = std::strrchr(path, '/');
  // "log" gives ".", "/log" gives "/" and "a/log" gives "a".
  const std::string parent = slash == nullptr ? "." : slash == path ? "/" : std::string(path, slash);
  // A parent that cannot be examined means no.
  if (Sys().stat(parent.c_str(), &dir) != 0) return false;
  if ((dir.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
  return link.st_uid == euid || link.st_uid == 0 || link.st_uid == dir.st_uid;
}

}  // namespace qdl::posix
