// Helpers for the backend's tests: the environment changed for a scope,
// and directories made and read without the platform.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "board_builder.h"
#include "platform/platform.h"
#include "platform/posix/system_calls.h"
#include "platform/system.h"

namespace qdl::posix::testing {

// The tests' temporary directories and files, as every other test has
// them.
using qdl::testing::ReadFile;
using qdl::testing::TempDir;
using qdl::testing::WriteFile;

// The system's platform as the program makes it, one of the test's own.
inline std::unique_ptr<Platform> MakeTestPlatform() {
  static char arg0[] = "qdlbanr";
  static char* argv[] = {arg0, nullptr};
  return MakeSystemPlatform(1, argv);
}

// Sets (or, with nullptr, removes) an environment variable for the life
// of a scope; the value before comes back after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) {
      had_ = true;
      old_ = old;
    }
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_.c_str(), old_.c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

inline void MakeDir(const std::string& path) { std::filesystem::create_directories(path); }

// All of a platform file's bytes from its position.
inline std::string ReadAll(OsFile& file) {
  std::string out;
  char buffer[4096];
  std::size_t got = 0;
  while (file.Read(buffer, sizeof buffer, &got) == 0 && got > 0) out.append(buffer, got);
  return out;
}

// The names in a directory, sorted, joined by " ".
inline std::string Listing(const std::string& dir) {
  std::string out;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
  return out;
}

// The rule for a link that a program writes through (the log, the
// operator's outputs): followed only where nobody else may write its
// directory, or where it is the running user's (root here), root's or the
// directory owner's. Each case a directory's mode and owner and the link's
// owner.
struct LinkRuleCase {
  mode_t dir_mode;
  uid_t dir_owner, link_owner;
  bool followed;
};
inline constexpr uid_t kOtherUser = 65534;
inline constexpr LinkRuleCase kLinkRuleCases[] = {
    {01777, 0, kOtherUser, false}, {0777, 0, kOtherUser, false}, {0775, 0, kOtherUser, false},
    {0755, 0, kOtherUser, true},   {01777, 0, 0, true},          {01777, kOtherUser, kOtherUser, true},
};

// The case as a trace's words.
inline std::string Describe(const LinkRuleCase& c) {
  char trace[80];
  std::snprintf(trace, sizeof trace, "directory %04o of %u, link of %u", static_cast<unsigned>(c.dir_mode),
                static_cast<unsigned>(c.dir_owner), static_cast<unsigned>(c.link_owner));
  return trace;
}

// Makes directory with the case's mode and owner and in it a link, leaf,
// to target owned as the case says (root only); the link's path.
inline std::string LinkUnderRule(const LinkRuleCase& c, const std::string& directory, const std::string& leaf,
                                 const std::string& target) {
  MakeDir(directory);
  const std::string link = directory + "/" + leaf;
  EXPECT_EQ(chown(directory.c_str(), c.dir_owner, c.dir_owner), 0);
  EXPECT_EQ(chmod(directory.c_str(), c.dir_mode), 0);
  EXPECT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_EQ(lchown(link.c_str(), c.link_owner, c.link_owner), 0);
  return link;
}

// The calls of a scope that reach the disk, by name, in the order the
// backend made them: "write", "fdatasync", "fsync" ("fsync of the
// directory" for one), "rename", "close". Each is then the kernel's.
class DiskCalls {
 public:
  DiskCalls() {
    Names().clear();
    calls_->write = [](int fd, const void* bytes, size_t n) {
      Names().emplace_back("write");
      return RealSystemCalls().write(fd, bytes, n);
    };
    calls_->fdatasync = [](int fd) {
      Names().emplace_back("fdatasync");
      return RealSystemCalls().fdatasync(fd);
    };
    calls_->fsync = [](int fd) {
      struct stat st {};
      Names().emplace_back(fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? "fsync of the directory" : "fsync");
      return RealSystemCalls().fsync(fd);
    };
    calls_->rename = [](const char* from, const char* to) {
      Names().emplace_back("rename");
      return RealSystemCalls().rename(from, to);
    };
    calls_->close = [](int fd) {
      Names().emplace_back("close");
      return RealSystemCalls().close(fd);
    };
  }

  // What was called since the last Clear (or the start), closes left out
  // unless asked for.
  std::vector<std::string> Made(bool closes = true) const {
    std::vector<std::string> made;
    for (const std::string& name : Names()) {
      if (closes || name != "close") made.push_back(name);
    }
    return made;
  }
  void Clear() { Names().clear(); }

 private:
  static std::vector<std::string>& Names() {
    static std::vector<std::string> names;
    return names;
  }
  ScopedSystemCalls calls_;
};

}  // namespace qdl::posix::testing
