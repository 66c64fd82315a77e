// A Linux board machine as operators keep it: banners and area directories
// of other users, what another user or a stopped node left at a banner's
// hidden name, an append-only area directory, a board whose paths come
// near the system's limit, a limit on the size of files. Whatever the
// set-up, every banner gets today's content, and nothing of the run is
// left beside it.
//
// The runs that need the board's own unprivileged user drop to nobody
// (65534) with setpriv; they are skipped when the tests do not run as root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "board_builder.h"
#include "run_program.h"

namespace qdl::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
constexpr int kHangSeconds = 120;

// Longer than today's: a banner written in place must be cut to its new
// length.
std::string OldBanner(int area) {
  const std::string line = "yesterday's banner of area " + std::to_string(area) + "\r\n";
  std::string banner;
  while (banner.size() < 5000) banner += line;
  return banner;
}

// An ACL (the kernel's xattr form, version 2) granting nobody reading: the
// owner rw-, nobody r--, the group r--, the mask r--, others r--.
std::string NobodyMayReadAcl() {
  std::string acl;
  const auto put16 = [&acl](unsigned v) {
    acl += static_cast<char>(v & 0xFF);
    acl += static_cast<char>(v >> 8);
  };
  const auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  put32(2);
  const struct {
    unsigned tag, perm;
    std::uint32_t id;
  } entries[] = {{0x01, 6, 0xFFFFFFFF}, {0x02, 4, kNobody}, {0x04, 4, 0xFFFFFFFF}, {0x10, 4, 0xFFFFFFFF}, {0x20, 4, 0xFFFFFFFF}};
  for (const auto& e : entries) {
    put16(e.tag);
    put16(e.perm);
    put32(e.id);
  }
  return acl;
}

std::string Attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t n = lgetxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(n));
}

void Own(const std::string& path, uid_t uid, gid_t gid) { ASSERT_EQ(lchown(path.c_str(), uid, gid), 0) << path; }

// A directory append-only (chattr +a) for the life of a scope: it takes
// new names and gives none up. Only root may set it, where the file
// system has it.
class AppendOnly {
 public:
  explicit AppendOnly(const std::string& dir) : fd_(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0 || ioctl(fd_, FS_IOC_GETFLAGS, &flags_) != 0) return;
    int with = flags_ | FS_APPEND_FL;
    set_ = ioctl(fd_, FS_IOC_SETFLAGS, &with) == 0;
  }
  ~AppendOnly() {
    if (set_) ioctl(fd_, FS_IOC_SETFLAGS, &flags_);
    if (fd_ >= 0) close(fd_);
  }
  AppendOnly(const AppendOnly&) = delete;
  AppendOnly& operator=(const AppendOnly&) = delete;
  bool set() const { return set_; }

 private:
  int fd_;
  int flags_ = 0;
  bool set_ = false;
};

class Setups : public ::testing::Test {
 protected:
  Setups() {
    BoardPlan plan;
    for (const char* name : {"Alpha", "Beta"}) {
      AreaEntry a;
      a.name = name;
      a.files = std::vector<FileEntry>{FileEntry{"A.ZIP", 2000, 3, false, "Ann", "Annie"}};
      a.message = std::string(name) + "'s message\r\n";
      plan.areas.push_back(a);
    }
    board_ = WriteBoard(root_, plan);
    // Today's banners, as a run that nothing disturbs writes them.
    const RunResult clean = RunProgram(Options(false));
    EXPECT_EQ(clean.exit_code, 0) << clean.err;
    for (const int n : {1, 2}) today_[n] = ReadFile(board_.BannerPath(n));
    fs::remove(board_.LogPath(1));
    area_dir_ = fs::path(board_.BannerPath(1)).parent_path().string();
    PutBackYesterday();
  }
  ~Setups() override { RemoveTree(root_); }

  void PutBackYesterday() const {
    for (const int n : {1, 2}) {
      fs::remove(board_.BannerPath(n));
      WriteFile(board_.BannerPath(n), OldBanner(n));
    }
  }

  // The board as its own user keeps it: everything readable, the area's
  // directory, the banners and the log's directory the board user's.
  void GiveToTheBoardUser() const {
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                               fs::perms::group_read | fs::perms::others_read);
    PutBackYesterday();
    for (const std::string& path : {area_dir_, board_.BannerPath(1), board_.BannerPath(2), board_.logs_dir}) {
      Own(path, kNobody, kNoGroup);
    }
    ASSERT_EQ(chmod(area_dir_.c_str(), 0755), 0);
  }

  // A run as root, or as nobody through setpriv.
  RunOptions Options(bool as_nobody) const {
    RunOptions options;
    options.env = {"QDL=" + root_ + "/QDL", "TASK=1"};
    options.cwd = root_;
    if (as_nobody) {
      options.program = "/usr/bin/setpriv";
      options.args = {"--reuid=65534", "--regid=65534", "--clear-groups", QDLBANR_BINARY};
    }
    return options;
  }

  // The names in the area's directory that are not the board's own.
  std::vector<std::string> Strangers() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(area_dir_)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("FL", 0) != 0) names.push_back(name);
    }
    return names;
  }

  // The board as its user keeps it, changed by setup, then a run as that
  // user: today's banners.
  void RunAsTheBoardUserAfter(const std::function<void()>& setup) const {
    GiveToTheBoardUser();
    setup();
    ExpectTodaysBanners(FinishProgram(StartProgram(Options(true)), kHangSeconds));
  }

  void ExpectTodaysBanners(const RunResult& r) const {
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    for (const int n : {1, 2}) {
      const std::string banner = ReadFile(board_.BannerPath(n));
      EXPECT_TRUE(banner == today_.at(n)) << "area " << n << ": " << (banner.size() < 80 ? banner : "not today's");
    }
  }

  std::string root_ = MakeTempDir("qdl-setups");
  Board board_;
  std::string area_dir_;
  std::map<int, std::string> today_;
};

#define SKIP_UNLESS_ROOT() \
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the board's user and to own its files"

// Where the board's user may write a banner but a new file could not keep
// what it had (no new names in the directory; a sticky directory and
// another's banner; an ACL and an attribute of its own), the banner still
// gets today's content, and keeps its owner, mode and attributes.
TEST_F(Setups, BannersOfOtherUsersAndInOtherUsersDirectoriesAreWrittenStill) {
  SKIP_UNLESS_ROOT();
  const std::string banner = board_.BannerPath(1);
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"the area's directory root's (0755), the banners the board user's",
       [&] {
         Own(area_dir_, 0, 0);
         ASSERT_EQ(chmod(area_dir_.c_str(), 0755), 0);
       },
       [&] {
         struct stat st {};
         ASSERT_EQ(stat(banner.c_str(), &st), 0);
         EXPECT_EQ(st.st_uid, kNobody);
       }},
      {"a sticky directory (1777), the banners root's and writable by all",
       [&] {
         Own(area_dir_, 0, 0);
         ASSERT_EQ(chmod(area_dir_.c_str(), 01777), 0);
         for (const int n : {1, 2}) {
           Own(board_.BannerPath(n), 0, 0);
           ASSERT_EQ(chmod(board_.BannerPath(n).c_str(), 0666), 0);
         }
       },
       [&] {
         struct stat st {};
         ASSERT_EQ(stat(banner.c_str(), &st), 0);
         EXPECT_EQ(st.st_uid, 0u);
         EXPECT_EQ(st.st_mode & 07777, 0666u);
       }},
      {"a banner with an ACL and an attribute of its own",
       [&] {
         const std::string acl = NobodyMayReadAcl();
         ASSERT_EQ(lsetxattr(banner.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
         ASSERT_EQ(lsetxattr(banner.c_str(), "user.origin", "board", 5, 0), 0);
       },
       [&] {
         EXPECT_EQ(Attribute(banner, "system.posix_acl_access"), NobodyMayReadAcl());
         EXPECT_EQ(Attribute(banner, "user.origin"), "board");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunAsTheBoardUserAfter(c.setup);
    EXPECT_EQ(Strangers(), std::vector<std::string>{});
    c.check();
  }
}

// Something at the banner's hidden name (.FL00001.ASC.tmp) that the run
// cannot remove, or a live node's file in the making, never keeps the
// banner from being replaced; what a kill left there long ago goes, also
// another user's that the run may remove but not open.
TEST_F(Setups, WhatStandsAtABannersHiddenNameNeverKeepsItFromItsPlace) {
  SKIP_UNLESS_ROOT();
  const std::string hidden = area_dir_ + "/.FL00001.ASC.tmp";
  const timespec long_ago[2] = {{946684800, 0}, {946684800, 0}};
  const auto old_file = [&](uid_t owner, mode_t mode) {
    WriteFile(hidden, "a node's banner in the making");
    Own(hidden, owner, owner);
    ASSERT_EQ(chmod(hidden.c_str(), mode), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, hidden.c_str(), long_ago, 0), 0);
  };
  // A node that holds its hidden file's lock and was then stopped (Ctrl-Z):
  // its lock stays for as long as its file is open.
  int stopped_node = -1;
  const auto lock_it = [&] {
    stopped_node = open(hidden.c_str(), O_RDWR | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(stopped_node, F_OFD_SETLK, &lock), 0);
  };
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::vector<std::string> left;  // what stays beside the banners
  };
  const Case cases[] = {
      {"a directory", [&] { fs::create_directory(hidden); }, {".FL00001.ASC.tmp"}},
      {"root's leftover of long ago (0600): the board's user may remove it, not open it",
       [&] { old_file(0, 0600); }, {}},
      {"a stopped node's file of the same user, locked, made long ago",
       [&] {
         old_file(kNobody, 0644);
         lock_it();
       },
       {".FL00001.ASC.tmp"}},
      {"a stopped node's file of another user, locked, made long ago",
       [&] {
         old_file(0, 0644);
         lock_it();
       },
       {".FL00001.ASC.tmp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunAsTheBoardUserAfter(c.setup);
    EXPECT_EQ(Strangers(), c.left);
    if (stopped_node >= 0) {
      EXPECT_EQ(ReadFile(hidden), "a node's banner in the making");
      close(stopped_node);
      stopped_node = -1;
    }
    fs::remove_all(hidden);
  }
}

// An area directory that takes new names but gives none up (chattr +a):
// a hidden file made there could neither take the banner's place nor be
// removed. Every run writes the banners in place (a new one made at its
// name) and leaves nothing beside them.
TEST_F(Setups, AnAppendOnlyDirectoryGetsTodaysBannersAndKeepsNothingElse) {
  SKIP_UNLESS_ROOT();
  GiveToTheBoardUser();
  fs::remove(board_.BannerPath(2));  // no banner yet
  const AppendOnly append_only(area_dir_);
  if (!append_only.set()) GTEST_SKIP() << "no append-only directories on this file system";
  for (const bool as_nobody : {false, true}) {
    SCOPED_TRACE(as_nobody ? "a run as the board's user" : "a run as root");
    ExpectTodaysBanners(FinishProgram(StartProgram(Options(as_nobody)), kHangSeconds));
    EXPECT_EQ(Strangers(), std::vector<std::string>{});
    fs::remove(board_.LogPath(1));  // root's, which the board's user may not write
  }
}

// Under `ulimit -f` a banner longer than the limit is a failed write (112,
// disk full) with its one report, not a death by SIGXFSZ: yesterday's
// banner stays and nothing is left beside it.
TEST_F(Setups, AFileSizeLimitIsAFailedWrite) {
  RunOptions options = Options(false);
  options.program = "/bin/sh";
  options.args = {"-c", "ulimit -f 1 && exec \"$0\"", QDLBANR_BINARY};  // 512 bytes
  const RunResult r = FinishProgram(StartProgram(options), kHangSeconds);
  EXPECT_EQ(r.exit_code, 112) << r.out << r.err;
  EXPECT_EQ(r.err.rfind("qdlbanr: failed file operation, error 112 (disk full): ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("FL00001.ASC (" + board_.BannerPath(1) + ")\n"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(board_.BannerPath(1)), OldBanner(1));
  EXPECT_EQ(Strangers(), std::vector<std::string>{});
}

// A board whose files and directories are dated after 2038 (a clock set
// wrong once, or a board restored from another machine): every file is
// opened, measured and replaced as any other, on a 32-bit machine too,
// where a 32-bit time_t could not even say when the files were changed.
TEST_F(Setups, ABoardDatedAfter2038IsRunAsAnyOther) {
  const timespec year_2040[2] = {{2208988800, 0}, {2208988800, 0}};  // 2040-01-01 00:00:00 UTC
  const auto date = [&year_2040](const fs::path& path) {
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), year_2040, AT_SYMLINK_NOFOLLOW), 0) << path;
  };
  for (const auto& entry : fs::recursive_directory_iterator(root_)) date(entry.path());
  date(root_);
  struct stat st {};
  ASSERT_EQ(stat(board_.BannerPath(1).c_str(), &st), 0);
  ASSERT_EQ(st.st_mtim.tv_sec, 2208988800);
  ExpectTodaysBanners(FinishProgram(StartProgram(Options(false)), kHangSeconds));
  EXPECT_NE(ReadFile(board_.LogPath(1)).find("QDLBANR"), std::string::npos);
}

// A board whose area directories lie within a few bytes of the system's
// limit on a path (PATH_MAX): the banners' own names fit, their hidden
// names would not. The banners are written in place, a new one made at
// its name, as a board at a short path gets them.
TEST(PathLimit, BannersWhoseHiddenNamesWouldBeTooLongAreWrittenInPlace) {
  const std::string outer = MakeTempDir("qdl-deep");
  // The longest board file, <root>/FILES/AREA1/FLH00001.BBS, one byte
  // short of the limit; the hidden name of a banner four bytes beyond it.
  const std::size_t root_length = PATH_MAX - 1 - std::string("/FILES/AREA1/FLH00001.BBS").size();
  std::string root = outer;
  while (root.size() + 202 < root_length) root += "/" + std::string(100, 'd');
  root += "/" + std::string(root_length - root.size() - 1, 'e');
  ASSERT_EQ(root.size(), root_length);
  const std::string reference = outer + "/short";
  BoardPlan plan;
  for (const char* name : {"Alpha", "Beta"}) {
    AreaEntry a;
    a.name = name;
    a.files = std::vector<FileEntry>{FileEntry{"A.ZIP", 2000, 3, false, "Ann", "Annie"}};
    plan.areas.push_back(a);
  }
  plan.file_base = "C:\\FILES\\";
  plan.log_path = "C:\\LOGS\\QDL*N.LOG";
  std::map<std::string, std::string> banners;
  for (const std::string& board_root : {reference, root}) {
    SCOPED_TRACE(board_root == root ? "the board near the limit" : "the board at a short path");
    const Board board = WriteBoard(board_root, plan);
    WriteFile(board.BannerPath(1), OldBanner(1));  // area 2 has none yet
    RunOptions options;
    options.env = {"QDL_DRIVE_C=" + board_root, "QDL=C:\\QDL", "TASK=1"};
    options.cwd = outer;
    const RunResult r = FinishProgram(StartProgram(options), kHangSeconds);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    for (const int n : {1, 2}) {
      const std::string banner = Exists(board.BannerPath(n)) ? ReadFile(board.BannerPath(n)) : "(none)";
      if (board_root == reference) {
        banners[std::to_string(n)] = banner;
      } else {
        EXPECT_TRUE(banner == banners[std::to_string(n)]) << "area " << n << ": " << banner.substr(0, 80);
      }
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(board.BannerPath(1)).parent_path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"FL00001.ASC", "FL00002.ASC", "FLH00001.BBS", "FLH00002.BBS"}));
  }
  RemoveTree(outer);
}

}  // namespace
}  // namespace qdl::testing
