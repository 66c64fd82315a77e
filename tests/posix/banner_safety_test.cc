// Banners through kills, races, links, pipes and closed streams: whatever
// happens to a run, every banner is yesterday's or today's, whole, and
// nothing of the run is left where the board would show it.
//
// Nothing here measures time: the limits only catch a run that hangs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "board_builder.h"
#include "run_program.h"

namespace qdl::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kHangSeconds = 120;
constexpr int kAreas = 150;

std::string OldBanner(int area) { return "yesterday's banner of area " + std::to_string(area) + "\r\n"; }

class BannerSafety : public ::testing::Test {
 protected:
  BannerSafety() {
    BoardPlan plan;
    for (int n = 1; n <= kAreas; ++n) {
      AreaEntry a;
      a.name = "Area " + std::to_string(n);
      std::vector<FileEntry> files(800);
      for (std::size_t i = 0; i < files.size(); ++i) {
        files[i].downloads = static_cast<std::uint16_t>((i * 31 + static_cast<std::size_t>(n)) % 97);
      }
      a.files = std::move(files);
      a.message = "Message of area " + std::to_string(n) + "\r\n";
      plan.areas.push_back(std::move(a));
    }
    plan.log_path = root_ + "/LOGS/QDL*N.LOG";
    board_ = WriteBoard(root_, plan);
    // Today's banners, as a run that nothing disturbs writes them.
    const RunResult clean = RunProgram(Options());
    EXPECT_EQ(clean.exit_code, 0) << clean.err;
    for (int n = 1; n <= kAreas; ++n) today_[n] = ReadFile(board_.BannerPath(n));
    PutBackYesterday();
  }
  ~BannerSafety() override { RemoveTree(root_); }

  RunOptions Options(int node = 1) const {
    RunOptions options;
    options.env = {"QDL=" + root_ + "/QDL", "TASK=" + std::to_string(node)};
    options.cwd = root_;
    return options;
  }

  void PutBackYesterday() {
    for (int n = 1; n <= kAreas; ++n) WriteFile(board_.BannerPath(n), OldBanner(n));
  }

  // Every banner is yesterday's or today's, each whole; returns how many
  // are today's.
  int ExpectEveryBannerWhole() {
    int today = 0;
    for (int n = 1; n <= kAreas; ++n) {
      const std::string banner = ReadFile(board_.BannerPath(n));
      if (banner == today_[n]) {
        ++today;
      } else {
        EXPECT_EQ(banner, OldBanner(n)) << "area " << n;
      }
    }
    return today;
  }

  // The most hidden files in one area directory; any other name that is
  // not the board's own is a failure.
  int HiddenFiles() const {
    int most = 0;
    for (const char* dir : {"/FILES/AREA1", "/FILES/AREA2"}) {
      int hidden = 0;
      for (const auto& entry : fs::directory_iterator(root_ + dir)) {
        const std::string name = entry.path().filename().string();
        if (name[0] == '.') {
          ++hidden;
        } else {
          EXPECT_EQ(name.rfind("FL", 0), 0u) << name;
        }
      }
      most = std::max(most, hidden);
    }
    return most;
  }

  void RemoveHiddenFiles() const {
    for (const char* dir : {"/FILES/AREA1", "/FILES/AREA2"}) {
      for (const auto& entry : fs::directory_iterator(root_ + dir)) {
        if (entry.path().filename().string()[0] == '.') fs::remove(entry.path());
      }
    }
  }

  std::string root_ = MakeTempDir("qdl-safety");
  Board board_;
  std::map<int, std::string> today_;
};

int OutputLines(const RunningProgram& running) {
  if (!Exists(running.dir + "/out")) return 0;
  const std::string out = ReadFile(running.dir + "/out");
  int lines = 0;
  for (const char c : out) lines += c == '\n';
  return lines;
}

// Killed at several points of the walk, by SIGKILL or SIGTERM: every
// banner is yesterday's or today's, whole. SIGTERM leaves nothing behind;
// a SIGKILL the hidden files of the banners that waited for their barrier
// (whole banners, each at the hidden name the next run looks for, and one
// in the making), which the next run removes.
TEST_F(BannerSafety, AKilledRunLeavesEveryBannerWhole) {
  // The header lines come first: an area line is output line 5 on.
  for (const int signal_number : {SIGKILL, SIGTERM}) {
    for (const int after_lines : {5, 40, 90, 150}) {
      SCOPED_TRACE("signal " + std::to_string(signal_number) + " after " +
                   std::to_string(after_lines) + " lines");
      PutBackYesterday();
      RemoveHiddenFiles();  // what an earlier kill left
      const RunningProgram run = StartProgram(Options());
      while (OutputLines(run) < after_lines && waitpid(run.pid, nullptr, WNOHANG) == 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      kill(run.pid, signal_number);
      const RunResult r = FinishProgram(run, kHangSeconds);
      ASSERT_FALSE(r.timed_out);
      if (r.exit_code == -1) {
        EXPECT_EQ(r.signal, signal_number);
      }
      ExpectEveryBannerWhole();
      EXPECT_LE(HiddenFiles(), signal_number == SIGKILL ? kAreas : 0);
    }
  }
  // What the last kill left goes with the next run.
  const RunResult r = RunProgram(Options());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ExpectEveryBannerWhole(), kAreas);
  EXPECT_EQ(HiddenFiles(), 0);
}

// SIGTERM or SIGHUP at any point of a run with its figures: every hidden
// file of the run goes (the document's, and each banner's waiting for
// its barrier), and yesterday's banners stay where today's did not take
// their place.
TEST_F(BannerSafety, EveryHiddenFileOfTheRunGoesWithTheSignal) {
  const std::string out = root_ + "/out";
  fs::create_directories(out);
  for (const int signal_number : {SIGTERM, SIGHUP}) {
    for (const int after_lines : {5, 60, 140}) {
      SCOPED_TRACE("signal " + std::to_string(signal_number) + " after " + std::to_string(after_lines) + " lines");
      PutBackYesterday();
      RunOptions options = Options();
      options.args = {"--stats=" + out + "/stats.json"};
      const RunningProgram run = StartProgram(options);
      while (OutputLines(run) < after_lines && waitpid(run.pid, nullptr, WNOHANG) == 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      kill(run.pid, signal_number);
      const RunResult r = FinishProgram(run, kHangSeconds);
      ASSERT_FALSE(r.timed_out);
      ExpectEveryBannerWhole();
      EXPECT_EQ(HiddenFiles(), 0);
      for (const auto& entry : fs::directory_iterator(out)) {
        EXPECT_EQ(entry.path().filename().string(), "stats.json");
      }
    }
  }
}

// An append-only directory, where a banner that had none is made at its
// name: a kill at any point of the walk, SIGKILL or SIGTERM, leaves each
// such banner not there or whole, never an empty one made when its area
// started.
TEST_F(BannerSafety, ANewBannerMadeAtItsNameIsWholeOrNotThere) {
  const std::string area1 = root_ + "/FILES/AREA1";
  const auto attribute = [&area1](const char* change) {
    return std::system(("chattr " + std::string(change) + " '" + area1 + "' 2>/dev/null").c_str()) == 0;
  };
  if (geteuid() != 0 || !attribute("+a") || !attribute("-a")) {
    GTEST_SKIP() << "needs root and a file system with chattr +a";
  }
  for (const int signal_number : {SIGKILL, SIGTERM}) {
    for (const int after_lines : {8, 30, 60, 95}) {
      SCOPED_TRACE("signal " + std::to_string(signal_number) + " after " + std::to_string(after_lines) + " lines");
      ASSERT_TRUE(attribute("-a"));
      for (const auto& entry : fs::directory_iterator(area1)) fs::remove(entry.path());
      ASSERT_TRUE(attribute("+a"));
      const RunningProgram run = StartProgram(Options());
      while (OutputLines(run) < after_lines && waitpid(run.pid, nullptr, WNOHANG) == 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      kill(run.pid, signal_number);
      const RunResult r = FinishProgram(run, kHangSeconds);
      ASSERT_FALSE(r.timed_out);
      for (int n = 1; n <= 100; ++n) {
        const std::string banner = board_.BannerPath(n);
        if (fs::exists(banner)) {
          EXPECT_EQ(ReadFile(banner), today_[n]) << "area " << n;
        }
      }
      for (const auto& entry : fs::directory_iterator(area1)) {
        EXPECT_EQ(entry.path().filename().string().rfind("FL", 0), 0u) << entry.path();
      }
    }
  }
  EXPECT_TRUE(attribute("-a"));
}

// `qdlbanr | head -5`: the reader goes, the run ends with 109 and its one
// report, and the banner it was on stays yesterday's.
TEST_F(BannerSafety, AReaderThatGoesCostsNoBanner) {
  const RunResult r = RunProgramIntoHead(Options(), 5);
  EXPECT_EQ(r.exit_code, 109);
  EXPECT_EQ(r.err, "qdlbanr: failed file operation, error 109 (broken pipe): standard output\n");
  const int today = ExpectEveryBannerWhole();
  EXPECT_LT(today, kAreas);
  EXPECT_EQ(HiddenFiles(), 0);
}

// Two nodes on one board at the same moment, while a reader keeps reading
// the banners: the reader and the board only ever see whole banners.
TEST_F(BannerSafety, TwoNodesAtOnceNeverTearABanner) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    PutBackYesterday();
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
      while (!stop) {
        for (int n = 1; n <= kAreas; n += 7) {
          const std::string banner = ReadFile(board_.BannerPath(n));
          if (banner != today_[n] && banner != OldBanner(n)) ++torn;
        }
      }
    });
    const RunningProgram one = StartProgram(Options(1));
    const RunningProgram two = StartProgram(Options(2));
    const RunResult r1 = FinishProgram(one, kHangSeconds);
    const RunResult r2 = FinishProgram(two, kHangSeconds);
    stop = true;
    reader.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(r1.exit_code, 0) << r1.err;
    EXPECT_EQ(r2.exit_code, 0) << r2.err;
    EXPECT_EQ(ExpectEveryBannerWhole(), kAreas);
    EXPECT_EQ(HiddenFiles(), 0);
  }
}

// Started without standard streams, as cron or a daemon may start it: no
// file of the run takes their numbers, so the console's text never lands
// in the activity log.
TEST_F(BannerSafety, ClosedStandardStreamsKeepTheLogClean) {
  const std::string log = board_.LogPath(1);
  const std::vector<std::vector<int>> cases = {{0}, {1}, {2}, {1, 2}, {0, 1, 2}};
  for (const std::vector<int>& closed : cases) {
    SCOPED_TRACE("closed " + std::to_string(closed.size()) + " from " + std::to_string(closed[0]));
    std::remove(log.c_str());
    PutBackYesterday();
    RunOptions options = Options();
    options.closed_streams = closed;
    const RunResult r = FinishProgram(StartProgram(options), kHangSeconds);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(ReadFile(log),
              "\r\n----------  05-Mar-2011\r\n> 07:08:09  QDLBANR WIN32 Activated\r\n"
              "> 07:08:09  QDLBANR WIN32 Deactivated\r\n");
    EXPECT_EQ(ExpectEveryBannerWhole(), kAreas);
  }
}

// A link in a banner's place, to a file outside the board or to nothing:
// replaced by the banner, the file outside untouched, nothing created
// where the dangling link pointed.
TEST_F(BannerSafety, ALinkInABannersPlaceIsReplacedNotWrittenThrough) {
  const std::string outside = root_ + "/precious.txt";
  WriteFile(outside, "not the board's");
  fs::remove(board_.BannerPath(1));
  fs::remove(board_.BannerPath(2));
  fs::create_symlink(outside, board_.BannerPath(1));
  fs::create_symlink(root_ + "/created-outside.txt", board_.BannerPath(2));
  const RunResult r = RunProgram(Options());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadFile(outside), "not the board's");
  EXPECT_FALSE(Exists(root_ + "/created-outside.txt"));
  for (const int n : {1, 2}) {
    EXPECT_FALSE(fs::is_symlink(board_.BannerPath(n))) << n;
    EXPECT_EQ(ReadFile(board_.BannerPath(n)), today_[n]) << n;
  }
}

}  // namespace
}  // namespace qdl::testing
