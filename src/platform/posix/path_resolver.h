// Board paths to system paths: drives, both separators, and names matched
// without regard to case.
//
// How a path is reached:
//  - The path as written, translated (drive mapped, "\" to "/"), is tried
//    first: an upper-case board on an upper-case disk costs exactly the
//    one system call the caller makes.
//  - When that meets no entry, the directory part is resolved component by
//    component: exact first, else through the directory's index (the
//    listing kept for the run, see index_store.h). Each directory prefix,
//    as written, is cached with its real path.
//  - A cached prefix whose real path differs from the written one says the
//    exact try is bound to fail: it is skipped, and the name is taken from
//    the index at once. A lower-case board thus costs, on a hit, the one
//    call an upper-case one does.
//  - A call through cached entries that meets ENOENT or ENOTDIR drops them
//    and resolves once more, checking every index against its directory.
// The program never changes its current directory, so prefixes relative
// to it stay valid for the run.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "platform/posix/index_store.h"
#include "platform/common/path_parts.h"

namespace qdl::posix {

// The board's drives: drive X is the directory named by the environment
// variable QDL_DRIVE_X, read once per letter for the life of the map.
class DriveMap final : public DriveRoots {
 public:
  const std::string* Root(char letter) override;

 private:
  std::array<std::string, 26> roots_;
  std::array<signed char, 26> state_{};  // 0 not read yet, 1 mapped, -1 unmapped
};

// A call on a system path: 0, or the errno it failed with.
class AttemptRef {
 public:
  template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, AttemptRef>)
  AttemptRef(F&& f)  // NOLINT: implicit by design
      : object_(const_cast<void*>(static_cast<const void*>(&f))),
        call_([](void* object, const char* path) {
          return (*static_cast<std::remove_reference_t<F>*>(object))(path);
        }) {}
  int operator()(const char* path) const { return call_(object_, path); }

 private:
  void* object_;
  int (*call_)(void*, const char*);
};

class PathResolver {
 public:
  // Calls attempt on the entry the path names. Returns 0, the attempt's
  // error as a code, 3 when a directory on the way does not exist, or 2
  // when the directory exists and holds no such name: then *missing (when
  // given) is the system path a new file of that name takes. A path
  // holding a NUL byte names no file: 123, and attempt is never called.
  int Reach(std::string_view path, AttemptRef attempt, std::string* missing = nullptr);

  // The directory search for a pattern with wildcards in its last
  // component: 0 a name of the directory matches, 2 none does, 3 the
  // directory does not exist, 123 the pattern holds a NUL byte.
  int SearchWildcard(std::string_view pattern);

  // The system path of the entry a board path names, of any kind: the
  // entry found, else the name a new file would take, else (a directory
  // on the way is missing) the path translated as written; the path
  // itself when it names no file (a NUL byte, an unmapped drive).
  std::string LocalName(std::string_view path);

  // The program made the file at path (a path Reach gave as *missing).
  void Created(const std::string& path);

  IndexStore& indexes() { return indexes_; }
  DriveMap& drives() { return drives_; }

 private:
  struct Prefix {
    std::string real;
    bool identity = false;  // the real path is the written one
  };
  // Runs pass(false), then pass(true) when the first returns std::nullopt.
  template <typename Pass>
  int TwoPasses(Pass&& pass);
  // One pass of Reach after the exact try: the directory, the name in it,
  // the attempt there. *error is the attempt's errno, kept across passes.
  std::optional<int> ReachPass(bool fresh, AttemptRef attempt, bool tried_exact, int* error,
                               std::string* missing);
  // Resolves the directory part of parts_: 0 with *dir, or a code;
  // std::nullopt when cached prefixes led to a directory that is not there.
  // Fresh: no cached prefix is used and every index is checked.
  std::optional<int> WalkDirectory(bool fresh, std::string* dir);
  int FindComponent(const std::string& dir, std::string_view name, bool exact_first, bool fresh,
                    std::string* found);
  const Prefix* CachedPrefix(const std::string& key) const;
  void RememberPrefix(const std::string& key, const std::string& real, bool identity);

  DriveMap drives_;
  IndexStore indexes_;
  std::unordered_map<std::string, Prefix> prefixes_;
  PathParts parts_;  // reused by every call
};

}  // namespace qdl::posix
