// Runs of the built program beside other programs of the board: another
// node sharing the log, a tool appending records while the run reads them,
// a file held with a share mode that refuses the run for a moment.
//
// Nothing here measures time: the timeouts only catch a run that hangs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board_builder.h"
#include "host/board_files.h"
#include "run_program.h"
#include "test_env.h"

namespace qdl::testing {
namespace {

constexpr int kHangSeconds = 120;

// The lines of a banner or log, every one of which must end with CR LF.
std::vector<std::string> WholeLines(const std::string& text) {
  std::string rest;
  std::vector<std::string> lines = CrLfLines(text, &rest);
  EXPECT_EQ(rest, "") << "text after the last line end";
  return lines;
}

// A banner as the board shows it: 9 to 15 whole lines, in its box.
void ExpectWellFormedBanner(const std::string& banner) {
  const std::vector<std::string> lines = WholeLines(banner);
  ASSERT_GE(lines.size(), 9u);
  ASSERT_LE(lines.size(), 15u);
  EXPECT_NE(lines.front().find(" \xD5"), std::string::npos);
  EXPECT_EQ(lines.back().back(), '\xBE');
}

// The number after a label and the value colour in a banner; -1 if absent.
long long Value(const std::string& banner, const std::string& label) {
  const std::string key = label + "\x0B" "b0d";
  const std::size_t at = banner.find(key);
  if (at == std::string::npos) return -1;
  return std::stoll(banner.substr(at + key.size()));
}

class Concurrency : public ::testing::Test {
 protected:
  ~Concurrency() override { RemoveTree(root_); }

  RunOptions Options(std::vector<std::string> env = {}, std::vector<std::string> args = {}) const {
    RunOptions options;
    options.env = std::move(env);
    options.env.push_back("QDL=" + root_ + "/QDL");
    options.args = std::move(args);
    options.cwd = root_;
    return options;
  }

  std::string root_ = MakeTempDir("qdl-nodes");
};

FileEntry File(int n) {
  FileEntry f;
  f.name = "F" + std::to_string(n) + ".ZIP";
  f.size = 1024;
  f.downloads = 1;
  return f;
}

TEST_F(Concurrency, TwoNodesShareOneLogSectionBySection) {
  BoardPlan plan;
  plan.log_path = root_ + "/LOGS/SHARED.LOG";  // one log for every node
  for (int i = 1; i <= 120; ++i) {
    AreaEntry a;
    a.name = "Area " + std::to_string(i);
    a.files = std::vector<FileEntry>(200, File(i));
    plan.areas.push_back(a);
  }
  plan.areas[1].files.reset();   // a log entry of its own in every section
  plan.areas[110].files.reset();
  const Board board = WriteBoard(root_, plan);
  const std::string log = root_ + "/LOGS/SHARED.LOG";

  // One run alone gives the section and the banners each node must write.
  const RunResult solo = RunProgram(Options({"TASK=1"}));
  ASSERT_EQ(solo.exit_code, 0) << solo.err;
  const std::string section = ReadFile(log);
  ASSERT_EQ(WholeLines(section).size(), 6u);
  std::vector<std::string> banners;
  for (int i = 1; i <= 120; ++i) banners.push_back(ReadFile(board.BannerPath(i)));

  // Both nodes start on a board without a log: both may race to create it.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::remove(log.c_str());
    const RunningProgram one = StartProgram(Options({"TASK=1"}));
    const RunningProgram two = StartProgram(Options({"TASK=2"}));
    const RunResult r1 = FinishProgram(one, kHangSeconds);
    const RunResult r2 = FinishProgram(two, kHangSeconds);
    ASSERT_FALSE(r1.timed_out || r2.timed_out);
    EXPECT_EQ(r1.exit_code, 0) << r1.err;
    EXPECT_EQ(r2.exit_code, 0) << r2.err;
    // The second node waits for the first's log: two whole sections, one
    // after the other.
    EXPECT_EQ(ReadFile(log), section + section);
    for (int i = 1; i <= 120; ++i) EXPECT_EQ(ReadFile(board.BannerPath(i)), banners[i - 1]) << i;
  }
}

// Appends whole records to the ends of files, as the board's tools do,
// until stopped or until it has written `limit` rounds.
class Appender {
 public:
  Appender(std::vector<std::pair<std::string, std::string>> files, int limit)
      : limit_(limit) {
    for (auto& [path, record] : files) {
      fds_.push_back(open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
      records_.push_back(std::move(record));
    }
    thread_ = std::thread([this] { Loop(); });
  }
  ~Appender() { Stop(); }

  // Returns the rounds written.
  int Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (const int fd : fds_) {
      if (fd >= 0) close(fd);
    }
    fds_.clear();
    return rounds_;
  }
  bool failed() const { return failed_; }

 private:
  void Loop() {
    while (!stop_ && rounds_ < limit_) {
      // In order: a FILES.QDL record only once FILEPATH.QDL has its own.
      for (std::size_t i = 0; i < fds_.size(); ++i) {
        if (write(fds_[i], records_[i].data(), records_[i].size()) !=
            static_cast<ssize_t>(records_[i].size())) {
          failed_ = true;
          return;
        }
      }
      ++rounds_;
      timespec pause{0, 100 * 1000};
      nanosleep(&pause, nullptr);
    }
  }

  int limit_;
  std::vector<int> fds_;
  std::vector<std::string> records_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> failed_{false};
  std::atomic<int> rounds_{0};
  std::thread thread_;
};

TEST_F(Concurrency, ARunWhileAToolAppendsAreasAndFiles) {
  constexpr int kFiles = 40000;
  BoardPlan plan;
  AreaEntry big;
  big.name = "Big";
  big.files = std::vector<FileEntry>(kFiles, File(0));
  plan.areas.push_back(big);
  for (int i = 2; i <= 40; ++i) {
    AreaEntry a;
    a.name = "Area " + std::to_string(i);
    a.files = std::vector<FileEntry>(50, File(i));
    plan.areas.push_back(a);
  }
  const Board board = WriteBoard(root_, plan);

  constexpr int kLimit = 20000;
  Appender appender({{board.SystemFile("FILEPATH.QDL"), AreaPathRecordBytes(20, 0, 0)},
                     {board.SystemFile("FILES.QDL"), AreaRecordBytes("", 10)},  // no area
                     {board.HeaderPath(1), FileHeaderBytes(File(1))}},
                    kLimit);
  // -TO far past the end: the walk follows FILES.QDL as it grows.
  const RunResult r = FinishProgram(StartProgram(Options({}, {"-TO65535"})), kHangSeconds);
  const int rounds = appender.Stop();
  ASSERT_FALSE(appender.failed());
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");

  // Every record the walk read is counted once: each file has one
  // download and 1K.
  const std::string banner = ReadFile(board.BannerPath(1));
  ExpectWellFormedBanner(banner);
  const long long count = Value(banner, "K in ");
  EXPECT_GE(count, kFiles);
  EXPECT_LE(count, kFiles + rounds);
  EXPECT_EQ(Value(banner, "Total Downloads : "), count);
  EXPECT_EQ(Value(banner, " Area Size : "), count);
  for (int i = 2; i <= 40; ++i) {
    SCOPED_TRACE("area " + std::to_string(i));
    ExpectWellFormedBanner(ReadFile(board.BannerPath(i)));
  }
}

TEST_F(Concurrency, AConfigurationFileHeldFromReadersIsWaitedFor) {
  BoardPlan plan;
  AreaEntry a;
  a.name = "One";
  plan.areas = {a};
  const Board board = WriteBoard(root_, plan);
  struct Case {
    const char* file;
    OpenMode mode;  // read access; 0x10 denies both, 0x30 denies reading
  };
  for (const Case& c : {Case{"CONFIG.QDL", 0x10}, Case{"CONSTANT.QDL", 0x30}}) {
    SCOPED_TRACE(c.file);
    std::remove(board.BannerPath(1).c_str());
    ScopedPlatform system(SystemPlatform());
    std::unique_ptr<OsFile> held;
    ASSERT_EQ(OpenFile(board.SystemFile(c.file), c.mode, &held), 0);

    // Refused at once, the run would end with code 5; it waits instead.
    const RunningProgram run = StartProgram(Options());
    timespec second{1, 0};
    while (nanosleep(&second, &second) != 0 && errno == EINTR) {
    }
    ASSERT_EQ(held->Close(), 0);
    held.reset();

    const RunResult r = FinishProgram(run, kHangSeconds);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ExpectWellFormedBanner(ReadFile(board.BannerPath(1)));
  }
}

}  // namespace
}  // namespace qdl::testing
