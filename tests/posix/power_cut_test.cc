// A power cut during a run, and after it, on a file system of the test's
// own (tests/tools/powercut_fs.cc) that keeps what was written in memory
// and drops, at the cut, every byte that no barrier put on its "disk"; its
// names are kept in their order, as a journalling file system keeps them.
// Cut after the k-th banner for several k, in the middle of one and after
// the run's end, with yesterday's banners there and without: every banner
// is then yesterday's or today's, whole, and a new one whole or not there;
// yesterday's log is as it was, and after the end every line of the run
// is in it. The program's syncfs reaches the file system through a
// preloaded shim, since FUSE does not pass it on.
//
// Needs root, /dev/fuse, fusermount3 and the file system built (libfuse3);
// skipped, saying which is missing, without them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "board_builder.h"
#include "run_program.h"

namespace qdl::testing {
namespace {

namespace fs = std::filesystem;

#ifdef QDL_POWERCUT_FS
constexpr const char* kFileSystem = QDL_POWERCUT_FS;
constexpr const char* kShim = QDL_SYNCFS_SHIM;
#else
constexpr const char* kFileSystem = "";
constexpr const char* kShim = "";
#endif

constexpr int kAreas = 160;
// A run's open files kept low, so that the banners go in several batches.
constexpr rlim_t kOpenFiles = 200;
const std::string kYesterdaysLog = "> 04:30:00  yesterday's first line\r\n> 04:30:09  and its last\r\n";

std::string OldBanner(int area) { return "yesterday's banner of area " + std::to_string(area) + "\r\n"; }

std::string WhySkipped() {
  if (geteuid() != 0) return "needs root, to mount a FUSE file system";
  if (access("/dev/fuse", R_OK | W_OK) != 0) return "needs /dev/fuse";
  if (std::string(kFileSystem).empty()) {
    return "the test's FUSE file system is not built (libfuse3-dev missing, or a build for another machine)";
  }
  if (std::system("command -v fusermount3 >/dev/null 2>&1") != 0) return "needs fusermount3 (fuse3)";
  return {};
}

class PowerCut : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = WhySkipped();
    if (!why.empty()) GTEST_SKIP() << why;
    fs::create_directories(mount_);
    mounted_ = StartFileSystem();
    if (!mounted_) GTEST_SKIP() << "the FUSE file system did not mount here";
    BoardPlan plan;
    for (int n = 1; n <= kAreas; ++n) {
      AreaEntry a;
      a.name = "Area " + std::to_string(n);
      a.files = std::vector<FileEntry>(3);
      a.message = "Message of area " + std::to_string(n) + "\r\n";
      plan.areas.push_back(std::move(a));
    }
    plan.log_path = mount_ + "/LOGS/QDL*N.LOG";
    board_ = WriteBoard(mount_, plan);
    // Today's banners and log section, as a run that nothing cuts writes them.
    const RunResult clean = RunProgram(Options());
    ASSERT_EQ(clean.exit_code, 0) << clean.err;
    for (int n = 1; n <= kAreas; ++n) today_[n] = ReadFile(board_.BannerPath(n));
    section_ = ReadFile(board_.LogPath(1));
  }

  void TearDown() override {
    if (fs_pid_ > 0) {
      static_cast<void>(std::system(("fusermount3 -u '" + mount_ + "' 2>/dev/null").c_str()));
      int status = 0;
      waitpid(fs_pid_, &status, 0);
    }
    RemoveTree(root_);
  }

  bool StartFileSystem() {
    fs_pid_ = fork();
    if (fs_pid_ == 0) {
      execl(kFileSystem, kFileSystem, mount_.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    struct stat parent {};
    stat(root_.c_str(), &parent);
    for (int tries = 0; tries < 500; ++tries) {
      struct stat st {};
      if (stat(mount_.c_str(), &st) == 0 && st.st_dev != parent.st_dev) return true;
      if (waitpid(fs_pid_, nullptr, WNOHANG) != 0) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  RunOptions Options() const {
    RunOptions options;
    options.env = {"QDL=" + mount_ + "/QDL", "TASK=1", "LD_PRELOAD=" + std::string(kShim),
                   "QDL_POWERCUT_ROOT=" + mount_, "ASAN_OPTIONS=verify_asan_link_order=0"};
    options.cwd = root_;
    return options;
  }

  void Tell(const char* what, const std::string& value = "1") const {
    ASSERT_EQ(setxattr(mount_.c_str(), what, value.data(), value.size(), 0), 0) << what;
  }

  bool CutCame() const {
    char value = '0';
    return getxattr(mount_.c_str(), "user.qdl.cut", &value, 1) == 1 && value == '1';
  }

  // Yesterday as it was: its banners (or none), its log, nothing else
  // beside them; all of it on the disk.
  void Yesterday(bool banners) {
    for (int n = 1; n <= kAreas; ++n) {
      const std::string banner = board_.BannerPath(n);
      const fs::path dir = fs::path(banner).parent_path();
      for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string()[0] == '.') fs::remove(entry.path());
      }
      if (banners) {
        WriteFile(banner, OldBanner(n));
      } else {
        fs::remove(banner);
      }
    }
    WriteFile(board_.LogPath(1), kYesterdaysLog);
    Tell("user.qdl.sync");
  }

  // Runs the program with the cut armed (or, without, to its end) and
  // kills what the cut leaves running, as the machine's end would.
  void RunAndCut(const char* trigger, long k) {
    if (trigger != nullptr) Tell(trigger, std::to_string(k));
    struct rlimit saved {};
    getrlimit(RLIMIT_NOFILE, &saved);
    struct rlimit few = saved;
    few.rlim_cur = kOpenFiles;
    setrlimit(RLIMIT_NOFILE, &few);
    const RunningProgram run = StartProgram(Options());
    setrlimit(RLIMIT_NOFILE, &saved);
    const auto ended = [&run] {
      siginfo_t info{};
      return waitid(P_PID, static_cast<id_t>(run.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == run.pid;
    };
    while (!ended() && !CutCame()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(run.pid, SIGKILL);
    FinishProgram(run, 60);
    if (!CutCame()) Tell("user.qdl.cut");  // after the run's end
  }

  // Each banner judged: yesterday's, today's, not there (where there was
  // none yesterday), or broken.
  std::map<std::string, int> Judge(bool had_banners) const {
    std::map<std::string, int> counts;
    for (int n = 1; n <= kAreas; ++n) {
      const std::string path = board_.BannerPath(n);
      if (!fs::exists(path)) {
        ++counts[had_banners ? "broken: gone" : "not there"];
        continue;
      }
      const std::string banner = ReadFile(path);
      if (banner == today_.at(n)) {
        ++counts["today's"];
      } else if (had_banners && banner == OldBanner(n)) {
        ++counts["yesterday's"];
      } else {
        ++counts[banner.empty() ? "broken: empty" : "broken: torn"];
      }
    }
    return counts;
  }

  std::string root_ = MakeTempDir("qdl-powercut");
  std::string mount_ = root_ + "/mnt";
  pid_t fs_pid_ = -1;
  bool mounted_ = false;
  Board board_;
  std::map<int, std::string> today_;
  std::string section_;  // the log of a clean run on an empty log
};

TEST_F(PowerCut, EveryBannerIsYesterdaysOrTodaysWholeAndTheLogAsWritten) {
  struct Cut {
    const char* name;
    const char* trigger;  // nullptr: after the run's end
    long k;
  };
  const Cut cuts[] = {
      {"after the 1st banner", "user.qdl.cut-renames", 1},
      {"after the 40th banner", "user.qdl.cut-renames", 40},
      {"after the 80th banner", "user.qdl.cut-renames", 80},
      {"after the last banner but one", "user.qdl.cut-renames", kAreas - 1},
      {"after the last banner", "user.qdl.cut-renames", kAreas},
      {"in the middle of a banner", "user.qdl.cut-writes", 90},
      {"after the run's end", nullptr, 0},
  };
  for (const bool had_banners : {true, false}) {
    for (const Cut& cut : cuts) {
      SCOPED_TRACE(std::string(cut.name) + (had_banners ? ", yesterday's banners there" : ", no banners yet"));
      Yesterday(had_banners);
      RunAndCut(cut.trigger, cut.k);
      const std::map<std::string, int> counts = Judge(had_banners);
      for (const auto& [what, n] : counts) {
        EXPECT_EQ(what.rfind("broken", 0), std::string::npos) << n << " banners " << what;
      }
      const std::string log = ReadFile(board_.LogPath(1));
      EXPECT_EQ(log.substr(0, kYesterdaysLog.size()), kYesterdaysLog);
      if (cut.trigger == nullptr) {
        EXPECT_EQ(counts.count("today's") == 1 ? counts.at("today's") : 0, kAreas);
        EXPECT_EQ(log, kYesterdaysLog + section_);
      }
      Tell("user.qdl.thaw");
    }
  }
}

}  // namespace
}  // namespace qdl::testing
