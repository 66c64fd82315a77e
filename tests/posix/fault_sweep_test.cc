// Every file operation of a whole run failed on purpose, one run for each.
//
// A clean run on a small board records its file operations (kind, name,
// result, bytes written). Then, for EIO, ENOSPC and EACCES, the run is made
// again once for every operation N, with operation N failing, and once more
// with a short write for every write. The FaultPlatform works at the level
// of the platform's DOS codes: the three errors are the codes 31, 112 and
// 5 that the POSIX backend maps them to, and a short write is one that
// stores half the bytes and reports success (the program's code 101).
//
// What each faulted run must end with is derived from the clean run's
// operation N by the table in Expect(): the exit code, the one-line report
// on standard error, the console's output, the log's bytes and every
// banner. Every run starts with yesterday's banners in place: each banner
// ends as yesterday's or as the clean run's, whole, and the log holds
// whole lines only. Each run is a child process, killed if it hangs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board_builder.h"
#include "child_process.h"
#include "cli/identity.h"
#include "console/cp437.h"
#include "console/run_console.h"
#include "failure/failure.h"
#include "fake_platform.h"
#include "fault_platform.h"
#include "log/activity_log.h"
#include "platform/errors.h"
#include "platform/system.h"
#include "run/command_line.h"
#include "run/run_driver.h"
#include "run/run_reporter.h"
#include "test_env.h"
#include "text/messages.h"

namespace qdl::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kTimeoutSeconds = 20;
constexpr int kFaultCodes[] = {kGeneralFailure, kDiskFull, kAccessDenied};  // EIO, ENOSPC, EACCES

// The child's platform: the test's arguments, environment, clock and free
// space, the system's files and standard streams.
class ChildPlatform : public FakePlatform {
 public:
  using FakePlatform::FakePlatform;
  int WriteOutput(std::string_view bytes) override { return PlatformWrapper::WriteOutput(bytes); }
  void WriteError(std::string_view bytes) override { PlatformWrapper::WriteError(bytes); }
  int OpenAppend(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override {
    return PlatformWrapper::OpenAppend(path, mode, file);
  }
};

// What a file operation's name says it is.
enum class Kind {
  kConfigOfNode,  // CONFIG.<node> in the system directory
  kConfigHere,    // CONFIG.QDL in the current directory
  kConfig,
  kConstants,
  kLog,
  kColours,
  kAreas,
  kPaths,
  kMessage,
  kHeader,
  kBanner,
  kOutput,
  kUnknown,
};

struct Op {
  FileOp op = FileOp::kOpen;
  std::string path;
  int code = 0;
  std::size_t bytes = 0;
  Kind kind = Kind::kUnknown;
  int area = 0;  // message, header and banner files
};

bool Numbered(const std::string& leaf, const std::string& head, const std::string& tail, int* area) {
  if (leaf.size() != head.size() + 5 + tail.size() || leaf.rfind(head, 0) != 0 ||
      leaf.compare(leaf.size() - tail.size(), tail.size(), tail) != 0) {
    return false;
  }
  *area = std::stoi(leaf.substr(head.size(), 5));
  return true;
}

void Classify(Op& op) {
  if (op.op == FileOp::kOutput) {
    op.kind = Kind::kOutput;
    return;
  }
  const std::size_t slash = op.path.find_last_of("/\\");
  const std::string leaf = Upper(slash == std::string::npos ? op.path : op.path.substr(slash + 1));
  if (leaf == "CONFIG.1") op.kind = Kind::kConfigOfNode;
  else if (leaf == "CONFIG.QDL") op.kind = slash == std::string::npos ? Kind::kConfigHere : Kind::kConfig;
  else if (leaf == "CONSTANT.QDL") op.kind = Kind::kConstants;
  else if (leaf == "QDL1.LOG") op.kind = Kind::kLog;
  else if (leaf == "QDLBANR.CTL") op.kind = Kind::kColours;
  else if (leaf == "FILES.QDL") op.kind = Kind::kAreas;
  else if (leaf == "FILEPATH.QDL") op.kind = Kind::kPaths;
  else if (Numbered(leaf, "MSG", ".FAM", &op.area)) op.kind = Kind::kMessage;
  else if (Numbered(leaf, "FLH", ".BBS", &op.area)) op.kind = Kind::kHeader;
  else if (Numbered(leaf, "FL", ".ASC", &op.area)) op.kind = Kind::kBanner;
}

std::string Describe(const Op& op) {
  return std::string(FileOpName(op.op)) + " " + (op.path.empty() ? "<console>" : op.path) +
         " (clean result " + std::to_string(op.code) + ")";
}

// The operations file a child writes: kind, code, bytes and name per line.
void SaveOps(const std::string& path, const std::vector<FileOpRecord>& records) {
  std::ofstream out(path, std::ios::binary);
  for (const FileOpRecord& r : records) {
    out << static_cast<int>(r.op) << '\t' << r.code << '\t' << r.bytes << '\t' << r.path << '\n';
  }
}

std::vector<Op> LoadOps(const std::string& path) {
  std::vector<Op> ops;
  std::istringstream in(ReadFile(path));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Op op;
    int kind = 0;
    fields >> kind >> op.code >> op.bytes;
    op.op = static_cast<FileOp>(kind);
    fields.get();  // the tab before the name
    std::getline(fields, op.path);
    Classify(op);
    ops.push_back(op);
  }
  return ops;
}

// One of the run's two byte streams (the console's output, the log), with
// the operation that wrote each piece.
struct Stream {
  struct Piece {
    int op;  // 1-based
    std::size_t at, size;
  };
  std::string bytes;
  std::vector<Piece> pieces;

  std::string Slice(const Piece& p) const { return bytes.substr(p.at, p.size); }

  // The pieces keep() accepts, with insert placed before the first piece
  // written after operation n.
  std::string Keep(const std::function<bool(int op)>& keep, int n = 0,
                   const std::string& insert = {}) const {
    std::string out;
    bool inserted = insert.empty();
    for (const Piece& p : pieces) {
      if (!inserted && p.op > n) {
        out += insert;
        inserted = true;
      }
      if (keep(p.op)) out += Slice(p);
    }
    if (!inserted) out += insert;
    return out;
  }
  // The first piece written after operation n; 0 when there is none.
  int FirstAfter(int n) const {
    for (const Piece& p : pieces) {
      if (p.op > n) return p.op;
    }
    return 0;
  }
};

// Standard error without the local names that go with the console's
// reports of files that did not open (LocalNameReport): each must follow
// a console line of the same report, in order.
std::string WithoutLocalNames(const std::string& err, const std::string& out) {
  const std::string head = std::string(kCommandName) + ": ";
  std::string rest;
  std::size_t from = 0;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t open = line.rfind(" (");
    if (!line.starts_with(head) || line.starts_with(head + "failed file operation") ||
        open == std::string::npos || line.back() != ')') {
      rest += line + "\n";
      continue;
    }
    const std::string console = "\xE2\x96\xA0 " + line.substr(head.size(), open - head.size()) + "\n";
    const std::size_t at = out.find(console, from);
    if (at == std::string::npos) {
      ADD_FAILURE() << "a local name without its console report: " << line;
      rest += line + "\n";
      continue;
    }
    from = at + console.size();
  }
  return rest;
}

struct Expected {
  const char* rule = "";
  int exit_code = 0;
  // The report on standard error: its code and file (as the program names
  // it); 0 when there is none.
  int report_code = 0;
  std::string report_file;
  // A refusal of the configuration says what to change: lines for the
  // operator (the hints' own tests check their words).
  bool hints = false;
  std::string out;
  bool log_exists = true;
  std::string log;
  std::map<int, std::string> banners;  // the bytes of each banner
};

// The banner without the message divider (it ends with 0xDD) and the
// message line after it.
std::string WithoutMessage(const std::string& banner) {
  std::string rest;
  std::vector<std::string> lines = CrLfLines(banner, &rest);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (!lines[i].empty() && lines[i].back() == '\xDD') {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i),
                  lines.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      break;
    }
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out + rest;
}

// The board's colour-scheme file gives slot i the code 0x0B "b1" i; the
// defaults in slot order.
const char* const kDefaultCodes[10] = {"0b", "0d", "4f", "0f", "0c", "0e", "0a", "0e", "09", "0c"};

std::string ColourSchemeFile() {
  std::string file;
  for (int i = 0; i < 10; ++i) file += std::string("\x0B" "b1") + static_cast<char>('0' + i) + "\r\n";
  return file;
}

std::string WithDefaultColours(std::string banner) {
  for (int i = 0; i < 10; ++i) {
    const std::string from = std::string("\x0B" "b1") + static_cast<char>('0' + i);
    const std::string to = std::string("\x0B" "b") + kDefaultCodes[i];
    for (std::size_t at = banner.find(from); at != std::string::npos; at = banner.find(from, at + to.size())) {
      banner.replace(at, from.size(), to);
    }
  }
  return banner;
}

std::string ConsoleLine(std::string_view cp437) { return Cp437ToUtf8(cp437) + "\n"; }
std::string OldBanner(int area) { return "yesterday's banner of area " + std::to_string(area) + "\r\n"; }
// The children's clock is the FakePlatform's.
std::string LogEntry(std::string_view text) { return std::string(LogEntryLine(FakePlatform().now, text)); }

// Every regular file below root with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[entry.path().string()] = ReadFile(entry.path().string());
  }
  return files;
}

// The parameter: whether the log exists before the run (with a line of
// another program) or is created by it.
class FaultSweep : public ::testing::TestWithParam<bool> {
 protected:
  FaultSweep() {
    SetCommandName(kCommandName);  // the reports the children write
    BoardPlan plan;
    AreaEntry utilities;
    utilities.name = "Utilities";
    utilities.files = std::vector<FileEntry>{{"A.ZIP", 600, 7, false, "Ann", "Annie"},
                                            {"B.ZIP", 2000, 0, true, "Bob", "Bobby"},
                                            {"C.ZIP", 100, 3, false, "Cy", "Sy"}};
    utilities.message = "Welcome to the utilities\r\nsecond line";
    AreaEntry games;  // no file header file
    games.name = "Games";
    games.files.reset();
    AreaEntry undefined;
    AreaEntry music;
    music.name = "Music";
    music.files = std::vector<FileEntry>{{"D.MP3", 5000, 0, false, "Dee", "D"}};
    plan.areas = {utilities, games, undefined, music};
    plan.colour_scheme = ColourSchemeFile();
    board_ = WriteBoard(root_, plan);
    fs::create_directories(cwd_);
    board_files_ = Snapshot(root_);
    if (GetParam()) prior_log_ = "> 07:00:00  another program's line\r\n";
    Reset();
  }
  ~FaultSweep() override { RemoveTree(root_); }

  // One whole run in a child; with ops_path, its operations are saved there.
  ChildOutcome Run(int fail_at, int code, bool short_write, const std::string& ops_path = {}) {
    const std::string system_dir = root_ + "/QDL";
    return RunInChild(
        [&]() {
          static char name[] = "qdlbanr";
          static char* argv[] = {name, nullptr};
          std::unique_ptr<Platform> system = MakeSystemPlatform(1, argv);
          ChildPlatform child(system.get());
          child.environment = {"QDL=" + system_dir, "TASK=1"};
          FaultPlatform faults(&child);
          faults.fail_at = fail_at;
          faults.fail_code = code;
          faults.short_write = short_write;
          faults.record = !ops_path.empty();
          SetPlatform(&faults);
          SetCommandName(kCommandName);
          int exit_code = -1;
          RunNews news;
          try {
            InitConsole();
            RunDriver(ParseCommandLine({}), news);
          } catch (const RunEnd& end) {
            exit_code = end.Code;
          }
          SetPlatform(nullptr);
          if (!ops_path.empty()) SaveOps(ops_path, faults.records);
          return exit_code;
        },
        kTimeoutSeconds, cwd_);
  }

  // The banners of the defined areas.
  static constexpr int kAreas[] = {1, 2, 4};

  // Puts the board back as it was written, with yesterday's banners: the
  // log gone, any file a faulty run changed restored.
  void Reset() {
    const std::map<std::string, std::string> now = Snapshot(root_);
    for (const auto& [path, bytes] : now) {
      const auto it = board_files_.find(path);
      if (it == board_files_.end()) {
        fs::remove(path);
      } else if (it->second != bytes) {
        WriteFile(path, it->second);
      }
    }
    if (!prior_log_.empty()) WriteFile(board_.LogPath(1), prior_log_);
    for (const int area : kAreas) WriteFile(board_.BannerPath(area), OldBanner(area));
  }

  void LoadClean() {
    const std::string ops_path = root_ + "/clean.ops";
    const ChildOutcome clean = Run(0, 0, false, ops_path);
    ASSERT_TRUE(clean.status.exited && clean.status.exit_code == 0)
        << qdl::testing::Describe(clean.status) << "\n" << clean.out << clean.err;
    ASSERT_EQ(WithoutLocalNames(clean.err, clean.out), "");
    ops_ = LoadOps(ops_path);
    if (std::getenv("QDL_SWEEP_DUMP")) std::printf("%s", ReadFile(ops_path).c_str());
    fs::remove(ops_path);
    out_.bytes = clean.out;
    log_.bytes = ReadFile(board_.LogPath(1));
    ASSERT_EQ(log_.bytes.substr(0, prior_log_.size()), prior_log_);
    log_.bytes.erase(0, prior_log_.size());
    std::size_t out_at = 0, log_at = 0;
    for (std::size_t i = 0; i < ops_.size(); ++i) {
      const Op& op = ops_[i];
      const int n = static_cast<int>(i + 1);
      if (op.kind == Kind::kUnknown) ADD_FAILURE() << "an operation on an unexpected file: " << Describe(op);
      if (op.op == FileOp::kOutput) {
        out_.pieces.push_back({n, out_at, op.bytes});
        out_at += op.bytes;
      } else if (op.op == FileOp::kWrite && op.kind == Kind::kLog) {
        log_.pieces.push_back({n, log_at, op.bytes});
        log_at += op.bytes;
      } else if (op.op == FileOp::kCreate && op.kind == Kind::kLog) {
        log_created_ = n;
      } else if (op.op == FileOp::kReplace && op.kind == Kind::kBanner) {
        banner_created_[op.area] = n;
      } else if (op.op == FileOp::kClose && op.kind == Kind::kBanner) {
        banner_closed_[op.area] = n;
      } else if (op.op == FileOp::kWrite && op.kind == Kind::kBanner) {
        banner_written_[op.area] = n;
      }
    }
    ASSERT_EQ(out_at, out_.bytes.size());
    ASSERT_EQ(log_at, log_.bytes.size());
    ASSERT_EQ(log_created_ > 0, prior_log_.empty());
    for (const int area : kAreas) {
      clean_banners_[area] = ReadFile(board_.BannerPath(area));
      ASSERT_GT(banner_created_[area], 0) << area;
      ASSERT_GT(banner_closed_[area], banner_created_[area]) << area;
    }
    // The board as the sweep needs it: a message, a missing header file,
    // colours from the file.
    ASSERT_NE(clean_banners_[1].find('\xDD'), std::string::npos);
    ASSERT_EQ(clean_banners_[2], "");
    ASSERT_NE(clean_banners_[4].find("\x0B" "b10"), std::string::npos);
    ASSERT_NE(WithDefaultColours(clean_banners_[4]), clean_banners_[4]);
    Reset();
  }

  Expected Clean() const {
    Expected e;
    e.rule = "as the clean run";
    e.out = out_.bytes;
    e.log = log_.bytes;
    for (const int area : kAreas) e.banners[area] = clean_banners_.at(area);
    return e;
  }

  void KeepOldBanners(Expected& e) const {
    for (auto& [area, banner] : e.banners) banner = OldBanner(area);
  }

  // The table: what a run must end with when operation n fails with code
  // (or, with short_write, stores half its bytes).
  Expected Expect(int n, int code, bool short_write) const {
    const Op& op = ops_[static_cast<std::size_t>(n - 1)];
    Expected e = Clean();
    if (short_write) {
      Fatal(e, n, kShortWrite);
      return e;
    }
    switch (op.op) {
      case FileOp::kSearch:
        ExpectSearch(e, n);
        return e;
      case FileOp::kOpen:
        ExpectOpen(e, n, code);
        return e;
      case FileOp::kReplace:
        ExpectReplace(e, n);
        return e;
      case FileOp::kCreate:
        if (op.kind != Kind::kLog) ADD_FAILURE() << "no rule for " << Describe(op);
        Fatal(e, n, code);
        return e;
      case FileOp::kClose:
        if (op.kind == Kind::kBanner && code == kAccessDenied) {
          // The new banner may not take the old one's place: the old one
          // stays, the run says so as of a file that does not open and
          // goes on.
          e.rule = "a banner kept from the old one's place";
          e.banners[op.area] = OldBanner(op.area);
          const message::OpenReport report = message::DataFileNotOpened(code, op.path);
          const auto all = [](int) { return true; };
          e.out = out_.Keep(all, n, ConsoleLine(report.Console));
          e.log = log_.Keep(all, n, LogEntry(report.Log));
          return e;
        }
        Fatal(e, n, code);
        return e;
      default:
        // Reads, writes, seeks, sizes, closes and console writes.
        Fatal(e, n, code);
        return e;
    }
  }

  // A failed file operation the program does not handle: the run ends at
  // once with the code and its report. What was written stays, but for the
  // part of a log line (taken back) and the banner being replaced (the old
  // one stays whole).
  void Fatal(Expected& e, int n, int exit_code) const {
    const Op& op = ops_[static_cast<std::size_t>(n - 1)];
    const auto before = [n](int i) { return i < n; };
    e.rule = "failed file operation";
    e.exit_code = exit_code;
    e.report_code = exit_code;
    e.report_file = op.kind == Kind::kOutput ? std::string("standard output") : op.path;
    e.out = out_.Keep(before);
    e.log_exists = !prior_log_.empty() || log_created_ < n;
    e.log = log_.Keep(before);
    for (const int area : kAreas) {
      e.banners[area] = banner_closed_.at(area) < n ? clean_banners_.at(area) : OldBanner(area);
    }
  }

  // A check of the configuration fails: its two lines, exit code 1,
  // before the log is touched.
  void Refused(Expected& e, int n, std::string_view first) const {
    e.rule = "configuration refused";
    e.exit_code = 1;
    e.hints = true;
    e.out = out_.Keep([n](int i) { return i < n; }) + ConsoleLine(first) +
            ConsoleLine(message::kUseQdlset);
    e.log_exists = !prior_log_.empty();
    e.log.clear();
    KeepOldBanners(e);
  }

  void ExpectSearch(Expected& e, int n) const {
    const Op& op = ops_[static_cast<std::size_t>(n - 1)];
    if (op.code != kOk) {
      e.rule = "a search that finds nothing in the clean run";
    } else if (op.kind == Kind::kConfig) {
      Refused(e, n, message::kConfigNotFound);
    } else if (op.kind == Kind::kConstants) {
      Refused(e, n, message::kConstantsNotFound);
    } else if (op.kind == Kind::kLog) {
      e.rule = "the log seems missing: its creation finds it there and leaves it";
    } else if (op.kind == Kind::kColours) {
      e.rule = "no colour-scheme file: the default colours";
      for (auto& [area, banner] : e.banners) banner = WithDefaultColours(banner);
    } else {
      ADD_FAILURE() << "no rule for " << Describe(op);
    }
  }

  void ExpectOpen(Expected& e, int n, int code) const {
    const Op& op = ops_[static_cast<std::size_t>(n - 1)];
    const message::OpenReport report = message::DataFileNotOpened(code, op.path);
    switch (op.kind) {
      case Kind::kConfig:
      case Kind::kConstants:
      case Kind::kLog:
        Fatal(e, n, code);
        return;
      case Kind::kColours:
        e.rule = "the colour-scheme file does not open: the default colours";
        for (auto& [area, banner] : e.banners) banner = WithDefaultColours(banner);
        return;
      case Kind::kAreas:
      case Kind::kPaths:
        // Reported, then the run ends with its closing entry and exit code 1.
        e.rule = "an area list does not open";
        e.exit_code = 1;
        e.out = out_.Keep([n](int i) { return i < n; }) + ConsoleLine(report.Console) +
                ConsoleLine(message::kExiting);
        e.log = log_.Keep([n](int i) { return i < n; }) + LogEntry(report.Log) +
                log_.Slice(log_.pieces.back());
        KeepOldBanners(e);
        return;
      case Kind::kMessage:
        e.rule = "the message file does not open: no message";
        if (op.code == kOk) e.banners[op.area] = WithoutMessage(clean_banners_.at(op.area));
        return;
      case Kind::kHeader: {
        // Reported; the next area follows. A header file missing in the
        // clean run has its report replaced. Only "not found" (2, 3) says
        // the area has no file list: any other failure is the moment's,
        // and yesterday's banner stays.
        e.rule = "the file header file does not open";
        const int clean_out_report = op.code != kOk ? out_.FirstAfter(n) : 0;
        const int clean_log_report = op.code != kOk ? log_.FirstAfter(n) : 0;
        e.out = out_.Keep([&](int i) { return i != clean_out_report; }, n,
                          ConsoleLine(report.Console));
        e.log = log_.Keep([&](int i) { return i != clean_log_report; }, n, LogEntry(report.Log));
        e.banners[op.area] = code == kFileNotFound || code == kPathNotFound ? "" : OldBanner(op.area);
        return;
      }
      default:
        ADD_FAILURE() << "no rule for " << Describe(op);
    }
  }

  // A banner that cannot be replaced: the area is passed over without a
  // word, nothing of its own reaches the console or the log, and
  // yesterday's banner stays.
  void ExpectReplace(Expected& e, int n) const {
    const Op& op = ops_[static_cast<std::size_t>(n - 1)];
    if (op.kind != Kind::kBanner) {
      ADD_FAILURE() << "no rule for " << Describe(op);
      return;
    }
    e.rule = "a banner that cannot be replaced";
    const int closed = banner_closed_.at(op.area);
    const auto outside = [n, closed](int i) { return i <= n || i > closed; };
    e.out = out_.Keep(outside);
    e.log = log_.Keep(outside);
    e.banners[op.area] = OldBanner(op.area);
  }

  void Check(const Expected& e, const ChildOutcome& r, int n) {
    const Op& op = ops_[static_cast<std::size_t>(n - 1)];
    SCOPED_TRACE("operation " + std::to_string(n) + ": " + Describe(op) + ", rule: " + e.rule);
    ASSERT_TRUE(r.status.exited) << qdl::testing::Describe(r.status);
    EXPECT_EQ(r.status.exit_code, e.exit_code);
    if (e.hints) {
      std::istringstream lines(WithoutLocalNames(r.err, r.out));
      int hints = 0;
      for (std::string line; std::getline(lines, line); ++hints) {
        EXPECT_TRUE(line.starts_with(std::string(kCommandName) + ": ") && line.find("failed") == std::string::npos)
            << line;
      }
      EXPECT_GT(hints, 0);
    } else if (e.report_code == 0) {
      EXPECT_EQ(WithoutLocalNames(r.err, r.out), "");
    } else {
      // The report names the file's local name as the run's platform does.
      const ScopedPlatform system(SystemPlatform());
      EXPECT_EQ(WithoutLocalNames(r.err, r.out), FailureReportLine(e.report_code, e.report_file));
    }
    EXPECT_EQ(r.out, e.out);

    const std::string log_path = board_.LogPath(1);
    ASSERT_EQ(Exists(log_path), e.log_exists);
    if (e.log_exists) {
      const std::string log = ReadFile(log_path);
      EXPECT_EQ(log, prior_log_ + e.log);
      std::string rest;
      CrLfLines(log, &rest);
      EXPECT_EQ(rest, "") << "a partial log line";
    }

    for (const auto& [area, banner] : e.banners) {
      SCOPED_TRACE("banner of area " + std::to_string(area));
      EXPECT_EQ(ReadFile(board_.BannerPath(area)), banner);
    }

    // The board's own files as they were; nothing new but banners and log.
    const std::map<std::string, std::string> now = Snapshot(root_);
    for (const auto& [path, bytes] : board_files_) {
      const auto it = now.find(path);
      if (it == now.end()) {
        ADD_FAILURE() << "board file removed: " << path;
      } else if (it->second != bytes) {
        ADD_FAILURE() << "board file changed: " << path;
      }
    }
    for (const auto& [path, bytes] : now) {
      bool known = board_files_.count(path) != 0 || path == log_path;
      for (const int area : kAreas) known = known || path == board_.BannerPath(area);
      if (!known) ADD_FAILURE() << "unexpected file: " << path;
    }
  }

  // Runs the sweep for one kind of fault over the given operations.
  int Sweep(int code, bool short_write) {
    int tried = 0;
    for (int n = 1; n <= static_cast<int>(ops_.size()); ++n) {
      if (short_write && ops_[static_cast<std::size_t>(n - 1)].op != FileOp::kWrite) continue;
      const Expected e = Expect(n, code, short_write);
      const ChildOutcome r = Run(n, code, short_write);
      const int parts_before = FailureParts();
      Check(e, r, n);
      Reset();
      ++tried;
      // A few failing runs tell the story; hundreds would bury it.
      if (FailureParts() > parts_before && ++failed_runs_ >= 10) break;
    }
    return tried;
  }

  static int FailureParts() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  }

  std::string root_ = MakeTempDir("qdl-sweep");
  std::string cwd_ = root_ + "/cwd";  // no CONFIG.QDL here
  Board board_;
  std::map<std::string, std::string> board_files_;
  std::vector<Op> ops_;
  std::string prior_log_;  // the log's bytes before each run
  Stream out_, log_;        // the log's stream without them
  int log_created_ = 0;
  std::map<int, int> banner_created_, banner_closed_, banner_written_;
  std::map<int, std::string> clean_banners_;
  int failed_runs_ = 0;
};

TEST_P(FaultSweep, EveryFileOperationFailsInTurn) {
  LoadClean();
  ASSERT_FALSE(HasFatalFailure());
  int tried = 0;
  for (const int code : kFaultCodes) {
    SCOPED_TRACE("fault code " + std::to_string(code));
    tried += Sweep(code, /*short_write=*/false);
  }
  SCOPED_TRACE("short writes");
  tried += Sweep(0, /*short_write=*/true);
  std::printf("fault sweep: %zu operations in a clean run, %d faulted runs\n", ops_.size(), tried);
}

INSTANTIATE_TEST_SUITE_P(Log, FaultSweep, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "Existing" : "New";
                         });

}  // namespace
}  // namespace qdl::testing
