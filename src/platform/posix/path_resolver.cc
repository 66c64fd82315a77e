#include "platform/posix/path_resolver.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "platform/common/fold.h"
#include "platform/errors.h"
#include "platform/posix/error_map.h"
#include "platform/posix/system_calls.h"
#include "platform/common/wildcard.h"

namespace qdl::posix {

namespace {

// Cached prefixes before the cache starts over: enough for the
// directories a run works in at a time; starting over costs a lookup per
// component in indexes that are kept.
constexpr std::size_t kMaxPrefixes = 1024;

// ENOENT and ENOTDIR: what the path named is not there (any more).
bool Gone(int error) { return error == ENOENT || error == ENOTDIR; }

// The system calls take a path up to its first NUL byte: a path holding
// one would name another file, the one its beginning names.
bool HasNul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

int StatDirectory(const std::string& path) {
  struct stat st {};
  if (Sys().stat(path.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

}  // namespace

const std::string* DriveMap::Root(char letter) {
  if (!IsAsciiLetter(letter)) return nullptr;
  const int i = FoldByte(letter) - 'A';
  if (state_[i] == 0) {
    char name[] = "QDL_DRIVE_X";
    name[sizeof(name) - 2] = static_cast<char>('A' + i);
    const char* value = getenv(name);
    std::string root = value != nullptr ? value : "";
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    state_[i] = root.empty() ? -1 : 1;
    roots_[i] = std::move(root);
  }
  return state_[i] > 0 ? &roots_[i] : nullptr;
}

// Every lookup runs at most two passes: the first may go through the
// cached prefixes and indexes; when what they named is not there
// (std::nullopt), the second checks everything afresh.
template <typename Pass>
int PathResolver::TwoPasses(Pass&& pass) {
  for (const bool fresh : {false, true}) {
    if (const std::optional<int> code = pass(fresh)) return *code;
  }
  return kPathNotFound;
}

int PathResolver::Reach(std::string_view path, AttemptRef attempt, std::string* missing) {
  if (HasNul(path)) return kInvalidName;
  if (!SplitPath(path, &drives_, &parts_)) return kPathNotFound;
  const Prefix* cached = CachedPrefix(parts_.key);
  const bool tried_exact = cached == nullptr || cached->identity;
  int error = 0;
  if (tried_exact) {
    error = attempt(parts_.exact.c_str());
    if (error == 0) return kOk;
    if (!Gone(error)) return ErrnoCode(error);
  }
  return TwoPasses(
      [&](bool fresh) { return ReachPass(fresh, attempt, tried_exact, &error, missing); });
}

std::optional<int> PathResolver::ReachPass(bool fresh, AttemptRef attempt, bool tried_exact,
                                           int* error, std::string* missing) {
  std::string dir;
  const std::optional<int> walked = WalkDirectory(fresh, &dir);
  if (walked != kOk) return walked;
  std::string target = dir;
  if (parts_.leaf.empty()) {
    // The path names the directory itself.
    if (!parts_.dirs.empty()) target += '/';
    if (target.empty()) target = ".";
  } else {
    std::string name;
    const int found = indexes_.Lookup(dir, parts_.leaf, fresh, &name);
    if (found == ENOENT) {
      if (missing != nullptr) {
        *missing = dir;
        AppendComponent(missing, parts_.leaf);
      }
      return kFileNotFound;
    }
    if (found != 0) {
      if (Gone(found)) {
        if (!fresh) return std::nullopt;
        return kPathNotFound;
      }
      name.assign(parts_.leaf);  // the directory cannot be listed
    }
    AppendComponent(&target, name);
  }
  if (!(tried_exact && target == parts_.exact)) {
    *error = attempt(target.c_str());
    if (*error == 0) return kOk;
    if (!Gone(*error)) return ErrnoCode(*error);
  }
  // What the caches named is not there: once more without them.
  if (!fresh) {
    indexes_.Drop(dir);
    return std::nullopt;
  }
  if (*error == ENOTDIR) return kPathNotFound;
  if (missing != nullptr) *missing = target;
  return kFileNotFound;
}

int PathResolver::SearchWildcard(std::string_view pattern) {
  if (HasNul(pattern)) return kInvalidName;
  if (!SplitPath(pattern, &drives_, &parts_)) return kPathNotFound;
  const std::string_view leaf = parts_.leaf;
  return TwoPasses([&](bool fresh) -> std::optional<int> {
    std::string dir;
    const std::optional<int> walked = WalkDirectory(fresh, &dir);
    if (walked != kOk) return walked;
    const int error =
        indexes_.Any(dir, [leaf](std::string_view name) { return WildcardMatch(leaf, name); });
    if (error == 0) return kOk;
    if (error == ENOENT) return kFileNotFound;
    if (Gone(error) && !fresh) return std::nullopt;
    return ErrnoCode(error, Missing::kPath);
  });
}

std::string PathResolver::LocalName(std::string_view path) {
  std::string found, missing;
  const int code = Reach(
      path,
      [&found](const char* real) {
        struct stat st {};
        if (Sys().lstat(real, &st) != 0) return errno;
        found = real;
        return 0;
      },
      &missing);
  if (code == kOk) return found;
  if (code == kFileNotFound && !missing.empty()) return missing;
  if (!HasNul(path) && SplitPath(path, &drives_, &parts_)) return parts_.exact;
  return std::string(path);
}

void PathResolver::Created(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    indexes_.Added(std::string(), path);
  } else {
    indexes_.Added(path.substr(0, slash == 0 ? 1 : slash),
                   std::string_view(path).substr(slash + 1));
  }
}

std::optional<int> PathResolver::WalkDirectory(bool fresh, std::string* dir) {
  bool cached_used = false;
  if (!fresh) {
    if (const Prefix* cached = CachedPrefix(parts_.key)) {
      *dir = cached->real;
      return kOk;
    }
  }
  std::size_t end = parts_.key.size();
  for (std::string_view name : parts_.dirs) end -= name.size() + 1;
  *dir = parts_.root;
  bool identity = true;  // the real path so far is the written one
  std::string key, found;
  for (std::string_view name : parts_.dirs) {
    end += name.size() + 1;
    key.assign(parts_.key, 0, end);
    if (!fresh) {
      if (const Prefix* cached = CachedPrefix(key)) {
        *dir = cached->real;
        identity = cached->identity;
        cached_used = true;
        continue;
      }
    }
    if (name == "..") {
      found.assign(name);
    } else {
      const int code = FindComponent(*dir, name, identity, fresh, &found);
      // A directory missing below a cached prefix may be one the prefix
      // named wrongly: then the walk is made once more without them.
      if (code == kPathNotFound && cached_used) return std::nullopt;
      if (code != kOk) return code;
    }
    identity = identity && found == name;
    AppendComponent(dir, found);
    RememberPrefix(key, *dir, identity);
  }
  return kOk;
}

int PathResolver::FindComponent(const std::string& dir, std::string_view name, bool exact_first,
                                bool fresh, std::string* found) {
  std::string path;
  if (exact_first && !indexes_.Loaded(dir)) {
    path = dir;
    AppendComponent(&path, name);
    const int error = StatDirectory(path);
    if (error == 0) {
      found->assign(name);
      return kOk;
    }
    if (error != ENOENT) return ErrnoCode(error, Missing::kPath);
  }
  const int error = indexes_.Lookup(dir, name, fresh, found);
  if (error == 0) return kOk;
  if (error == ENOENT || !path.empty()) return kPathNotFound;
  // The directory cannot be listed: the name as written is all to try.
  path = dir;
  AppendComponent(&path, name);
  const int exact = StatDirectory(path);
  if (exact != 0) return ErrnoCode(exact, Missing::kPath);
  found->assign(name);
  return kOk;
}

const PathResolver::Prefix* PathResolver::CachedPrefix(const std::string& key) const {
  const auto it = prefixes_.find(key);
  return it == prefixes_.end() ? nullptr : &it->second;
}

void PathResolver::RememberPrefix(const std::string& key, const std::string& real, bool identity) {
  if (prefixes_.size() >= kMaxPrefixes && prefixes_.count(key) == 0) prefixes_.clear();
  Prefix& prefix = prefixes_[key];
  prefix.real = real;
  prefix.identity = identity;
}

}  // namespace qdl::posix
