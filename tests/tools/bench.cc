// The benchmark of whole runs against their I/O floor (`make bench`).
//
//   qdl_bench [--runs N] [--only wide|many|lower|largest] [--syscalls-only] QDLBANR DIRECTORY
//
// Writes large boards into DIRECTORY with the tests' fixture builder
// (once; a marker file keeps them): wide, many and lower, and on request
// (--only largest) the largest the formats allow. Then times whole runs of
// QDLBANR on each, alternating with the board's two I/O floors, both this
// program itself reading every file the run reads, whole, through a
// buffer of the run's size: --floor then writes every banner the run
// writes, at its size, in its place; --floor-replace replaces each whole
// where it stands (a hidden file beside it made, its blocks allocated,
// written and renamed over the banner); --floor-durable does that safe
// from a power cut at the least cost, as the run does: every hidden file
// written and closed, one syncfs for their bytes, every rename, one syncfs
// for the names. The run is also measured without its barriers (a shim
// preloaded that makes syncfs, fdatasync and fsync do nothing), which is
// shown against the other two floors. Every measured
// command starts with nothing left to write back and ends with its own
// writeback (a sync before and after it). Prints the medians of the wall
// and the CPU time (user + system) with their spread, the run's ratios to
// each floor (refused, and the bench failed, where a floor comes out
// slower than the run: the measurement is then wrong), the run's peak
// resident memory and a preview's (one run with --preview and --stats,
// whose page and figures are then removed), the system calls of the run
// and of each floor per area (counted in separate, untimed runs under
// ptrace), then the goals with pass or fail; exits with 1 unless every
// goal passes. --syscalls-only prints just the counts.
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "board_builder.h"

extern char** environ;

namespace fs = std::filesystem;
using qdl::testing::AreaEntry;
using qdl::testing::Board;
using qdl::testing::BoardPlan;
using qdl::testing::FileEntry;

namespace {

struct BenchBoard {
  std::string name;
  int areas = 0;
  int records_per_area = 0;
  int message_every = 0;  // a message file for every k-th area
  bool lower_case = false;
  bool by_default = true;  // measured unless --only names another
};

// The largest board the formats allow (65,535 areas, the most that can be
// named, of 1,000 records: 8.4 GB of file headers) only on request.
const BenchBoard kBoards[] = {
    {"wide", 2000, 500, 10, false, true},
    {"many", 65535, 2, 1, false, true},
    {"lower", 65535, 2, 1, true, true},
    {"largest", 65535, 1000, 10, false, false},
};

// The records of area n, made as the area is written: the largest board's
// could not all be held at once.
std::vector<FileEntry> FilesOf(const BenchBoard& b, int n) {
  std::vector<FileEntry> files(static_cast<std::size_t>(b.records_per_area));
  for (int i = 0; i < b.records_per_area; ++i) {
    FileEntry& f = files[static_cast<std::size_t>(i)];
    f.name = "F" + std::to_string(i) + ".ZIP";
    f.size = 1000 + i * 37;
    f.downloads = static_cast<std::uint16_t>((i * 7919 + n) % 500);
    f.offline = i % 9 == 0;
  }
  return files;
}

// The board's own paths, on its drive C: (QDL_DRIVE_C, the board's
// directory), as a board configures them: the names upper case as the
// board forms them, the directory they stand for as the system names it.
constexpr const char* kFileBase = "C:\\FILES\\";
constexpr const char* kLogPath = "C:\\LOGS\\QDL*N.LOG";

BoardPlan PlanFor(const BenchBoard& b) {
  BoardPlan plan;
  plan.system_name = "Benchmark Board";
  plan.file_base = kFileBase;
  plan.log_path = kLogPath;
  plan.lower_case = b.lower_case;
  plan.areas.reserve(static_cast<std::size_t>(b.areas));
  for (int n = 1; n <= b.areas; ++n) {
    AreaEntry a;
    a.name = "Area number " + std::to_string(n);
    if (n % b.message_every == 0) a.message = "Message of area " + std::to_string(n) + "\r\n";
    plan.areas.push_back(std::move(a));
  }
  plan.area_files = [b](int n) { return FilesOf(b, n); };
  return plan;
}

// The board under DIRECTORY/name, written on first use.
Board SetUpBoard(const std::string& dir, const BenchBoard& b) {
  const std::string root = dir + "/" + b.name;
  const std::string marker = root + "/.complete";
  if (!fs::exists(marker)) {
    std::fprintf(stderr, "writing the %s board...\n", b.name.c_str());
    fs::remove_all(root);
    fs::create_directories(root);
    qdl::testing::WriteBoard(root, PlanFor(b));
    qdl::testing::WriteFile(marker, "");
  }
  Board board;
  board.root = root;
  board.lower_case = b.lower_case;
  board.system_dir = root + (b.lower_case ? "/qdl/" : "/QDL/");
  board.files_dir = root + (b.lower_case ? "/files/" : "/FILES/");
  board.logs_dir = root + (b.lower_case ? "/logs/" : "/LOGS/");
  // A board written before it named its paths on the drive learns them.
  qdl::testing::WriteFile(board.SystemFile("CONFIG.QDL"), qdl::testing::SystemConfigBytes(kFileBase, kLogPath));
  return board;
}

// The floor's work, in the order of the run: "r PATH" for every file the
// run reads, "w BYTES PATH" for every banner it writes (which must exist:
// the list is made after a run).
void WriteFloorList(const Board& board, const BenchBoard& b, const std::string& list) {
  std::string text;
  const auto read = [&text](const std::string& path) {
    if (fs::exists(path)) text += "r " + path + "\n";
  };
  for (const char* name : {"CONFIG.QDL", "CONSTANT.QDL", "FILES.QDL", "FILEPATH.QDL", "QDLBANR.CTL"}) {
    read(board.SystemFile(name));
  }
  for (int n = 1; n <= b.areas; ++n) {
    read(board.SystemFile("MSG" + qdl::testing::ZeroPad5(n) + ".FAM"));
    read(board.HeaderPath(n));
    const std::string banner = board.BannerPath(n);
    std::error_code error;
    const std::uintmax_t bytes = fs::file_size(banner, error);
    if (!error) text += "w " + std::to_string(bytes) + " " + banner + "\n";
  }
  qdl::testing::WriteFile(list, text);
}

// --- The floor (qdl_bench --floor LIST) ---

constexpr std::size_t kReadBuffer = std::size_t{64} << 10;  // the run reads through as much
constexpr std::size_t kListBuffer = std::size_t{256} << 10;
constexpr std::size_t kBannerMax = std::size_t{64} << 10;

// The floor's list, read through its own buffer a line at a time.
class ListReader {
 public:
  explicit ListReader(const char* path)
      : fd_(open(path, O_RDONLY | O_CLOEXEC)), buf_(std::make_unique<char[]>(kListBuffer)) {}
  ~ListReader() {
    if (fd_ >= 0) close(fd_);
  }
  ListReader(const ListReader&) = delete;
  ListReader& operator=(const ListReader&) = delete;

  bool ok() const { return fd_ >= 0; }

  // The next line, NUL-terminated in place of its '\n'; nullptr at the end
  // (or at a line longer than the buffer, or a read error).
  char* Next() {
    for (;;) {
      char* const begin = buf_.get() + begin_;
      char* const nl = static_cast<char*>(std::memchr(begin, '\n', end_ - begin_));
      if (nl != nullptr) {
        *nl = '\0';
        begin_ = static_cast<std::size_t>(nl - buf_.get()) + 1;
        return begin;
      }
      std::memmove(buf_.get(), begin, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
      if (end_ == kListBuffer) return nullptr;
      const ssize_t got = read(fd_, buf_.get() + end_, kListBuffer - end_);
      if (got <= 0) return nullptr;
      end_ += static_cast<std::size_t>(got);
    }
  }

 private:
  int fd_;
  std::unique_ptr<char[]> buf_;
  std::size_t begin_ = 0, end_ = 0;
};

// Open, read to the end through buf, close.
bool ReadWhole(const char* path, char* buf) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t got = 0;
  while ((got = read(fd, buf, kReadBuffer)) > 0) {
  }
  close(fd);
  return got == 0;
}

// Open (created or truncated), write bytes of buf, close.
bool WriteInPlace(const char* path, const char* buf, std::size_t bytes) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool whole = write(fd, buf, bytes) == static_cast<ssize_t>(bytes);
  return close(fd) == 0 && whole;
}

// The least a replacement whole does: a hidden file beside the banner made
// exclusively, its blocks allocated, bytes of buf written, renamed over the
// banner, closed.
bool ReplaceWhole(const char* path, const char* buf, std::size_t bytes) {
  const char* slash = std::strrchr(path, '/');
  const std::size_t leaf = slash == nullptr ? 0 : static_cast<std::size_t>(slash - path) + 1;
  const std::string hidden = std::string(path, leaf) + "." + (path + leaf) + ".tmp";
  const int fd = open(hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  if (bytes > 0) static_cast<void>(fallocate(fd, 0, 0, static_cast<off_t>(bytes)));
  const bool whole = write(fd, buf, bytes) == static_cast<ssize_t>(bytes);
  const bool renamed = whole && rename(hidden.c_str(), path) == 0;
  if (!renamed) unlink(hidden.c_str());
  return close(fd) == 0 && renamed;
}

std::string HiddenName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const std::size_t leaf = slash == nullptr ? 0 : static_cast<std::size_t>(slash - path) + 1;
  return std::string(path, leaf) + "." + (path + leaf) + ".tmp";
}

// The first half of a durable replacement: the hidden file made, its
// blocks allocated, its bytes written, closed; renamed after the barrier.
bool WriteHidden(const char* path, const char* buf, std::size_t bytes, int* any) {
  const std::string hidden = HiddenName(path);
  const int fd = open(hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  if (bytes > 0) static_cast<void>(fallocate(fd, 0, 0, static_cast<off_t>(bytes)));
  const bool whole = write(fd, buf, bytes) == static_cast<ssize_t>(bytes);
  if (*any < 0) *any = dup(fd);
  return close(fd) == 0 && whole;
}

// qdl_bench --floor LIST, --floor-replace LIST or --floor-durable LIST.
int FloorMain(int argc, char** argv) {
  if (argc != 3) return 2;
  const bool replace = std::strcmp(argv[1], "--floor-replace") == 0;
  const bool durable = std::strcmp(argv[1], "--floor-durable") == 0;
  ListReader list(argv[2]);
  if (!list.ok()) return 1;
  const auto data = std::make_unique<char[]>(kReadBuffer);
  const auto banner = std::make_unique<char[]>(kBannerMax);
  std::memset(banner.get(), ' ', kBannerMax);
  std::vector<std::string> renames;  // the durable floor's, after its barrier
  int any = -1;  // a descriptor on the banners' file system
  while (char* line = list.Next()) {
    if (line[0] == 'r' && line[1] == ' ') {
      if (!ReadWhole(line + 2, data.get())) return 1;
    } else if (line[0] == 'w' && line[1] == ' ') {
      char* path = nullptr;
      const std::size_t bytes = std::strtoul(line + 2, &path, 10);
      if (bytes > kBannerMax || *path != ' ') return 1;
      if (durable) {
        if (!WriteHidden(path + 1, banner.get(), bytes, &any)) return 1;
        renames.emplace_back(path + 1);
      } else if (!(replace ? ReplaceWhole : WriteInPlace)(path + 1, banner.get(), bytes)) {
        return 1;
      }
    } else {
      return 1;
    }
  }
  if (any >= 0) {
    syncfs(any);
    for (const std::string& path : renames) {
      if (rename(HiddenName(path.c_str()).c_str(), path.c_str()) != 0) return 1;
    }
    syncfs(any);
    close(any);
  }
  return 0;
}

// The same start for every measured command: every file the run reads
// read once more and every banner's directory listed, untimed. Without it
// a command would pay for what the machine dropped from its page cache
// since the one before: this virtual machine's host takes back cache
// pages that have not been used for a while, and the command that first
// finds them gone reads them from disk.
void WarmPageCache(const std::string& list_path) {
  ListReader list(list_path.c_str());
  const auto data = std::make_unique<char[]>(kReadBuffer);
  std::string last_dir;
  while (char* line = list.Next()) {
    if (line[0] == 'r' && line[1] == ' ') {
      ReadWhole(line + 2, data.get());
    } else if (line[0] == 'w' && line[1] == ' ') {
      const char* path = std::strchr(line + 2, ' ');
      if (path == nullptr) continue;
      const std::string dir = fs::path(path + 1).parent_path().string();
      if (dir == last_dir) continue;
      last_dir = dir;
      std::error_code error;
      for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
      }
    }
  }
}

// --- Starting and measuring commands ---

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double CpuSeconds(const rusage& usage) {
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One measured command: its wall time and CPU time (user + system), each
// with its own writeback, and its peak resident memory.
struct Timed {
  double wall = 0;
  double cpu = 0;
  long peak_kib = 0;
  int status = 0;
};

// argv-style pointers into strings, ending with nullptr.
std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> p;
  p.reserve(strings.size() + 1);
  for (const std::string& s : strings) p.push_back(const_cast<char*>(s.c_str()));
  p.push_back(nullptr);
  return p;
}

// In a child just forked: stdin, stdout and stderr to /dev/null.
void QuietChild() {
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  dup2(null, 2);
}

// Starts argv and waits for it: its status as wait gives it, and what it used.
int SpawnAndWait(char* const* argv, char* const* envp, rusage* usage) {
  const pid_t pid = fork();
  if (pid == 0) {
    QuietChild();
    execve(argv[0], argv, envp);
    _exit(127);
  }
  int status = 0;
  wait4(pid, &status, 0, usage);
  return status;
}

// Runs argv and waits. Every command starts alike, with nothing of an
// earlier one left to write back (a sync before the clock starts), and
// pays for its own writeback (a sync before it stops): without them a
// command pays for what the one before it left in the page cache. The
// CPU time is the command's and that of its sync.
Timed RunAndWait(char* const* argv, char* const* envp) {
  sync();
  const auto start = std::chrono::steady_clock::now();
  rusage usage{}, before{}, after{};
  const int status = SpawnAndWait(argv, envp, &usage);
  getrusage(RUSAGE_SELF, &before);
  sync();
  getrusage(RUSAGE_SELF, &after);
  Timed t;
  t.wall = Seconds(start);
  t.cpu = CpuSeconds(usage) + CpuSeconds(after) - CpuSeconds(before);
  t.peak_kib = usage.ru_maxrss;
  t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return t;
}

// A child's peak memory counts what its parent held when it forked, so
// every measured command is started by a fresh, small copy of this program
// (--measure), which reports back through a file.
std::string g_self;

Timed Measure(const std::vector<std::string>& command, const std::vector<std::string>& env,
              const std::string& report) {
  std::vector<std::string> args = {g_self, "--measure", report};
  args.insert(args.end(), command.begin(), command.end());
  rusage ignored{};
  SpawnAndWait(Pointers(args).data(), Pointers(env).data(), &ignored);
  Timed t;
  FILE* f = std::fopen(report.c_str(), "r");
  if (f == nullptr || std::fscanf(f, "%lf %lf %ld %d", &t.wall, &t.cpu, &t.peak_kib, &t.status) != 4) {
    std::fprintf(stderr, "qdl_bench: no report from %s\n", command[0].c_str());
    std::exit(1);
  }
  std::fclose(f);
  return t;
}

int MeasureMain(int argc, char** argv) {
  // qdl_bench --measure REPORT COMMAND...
  if (argc < 4) return 2;
  const Timed t = RunAndWait(argv + 3, environ);
  FILE* f = std::fopen(argv[2], "w");
  if (f == nullptr) return 1;
  std::fprintf(f, "%.6f %.6f %ld %d\n", t.wall, t.cpu, t.peak_kib, t.status);
  return std::fclose(f) == 0 ? 0 : 1;
}

// --- Counting system calls ---

struct SyscallCount {
  long calls = -1;      // entries counted; -1: not counted
  std::string refused;  // why not, when not
};

constexpr int kTraceRefused = 126;

// ptrace takes its integer arguments (a signal, the options) as a pointer.
void* PtraceData(long value) {
  return reinterpret_cast<void*>(static_cast<std::intptr_t>(value));  // NOLINT(performance-no-int-to-ptr)
}

// Follows the stopped tracee to its end, counting syscall-entry stops
// (they alternate with exit stops) and passing other signals on.
SyscallCount FollowTracee(pid_t pid) {
  long entries = 0;
  bool in_call = false;
  int status = 0, signal = 0;
  while (ptrace(PTRACE_SYSCALL, pid, nullptr, PtraceData(signal)) == 0 && waitpid(pid, &status, 0) == pid &&
         WIFSTOPPED(status)) {
    signal = 0;
    if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
      in_call = !in_call;
      if (in_call) ++entries;
    } else {
      signal = WSTOPSIG(status);
    }
  }
  if (!WIFEXITED(status)) waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {-1, "the traced run failed"};
  return {entries, ""};
}

// The system calls argv makes, in one untimed run under ptrace that
// follows that process only (not its children).
SyscallCount CountSyscalls(const std::vector<std::string>& command, const std::vector<std::string>& env) {
  std::vector<char*> argv = Pointers(command), envp = Pointers(env);
  const pid_t pid = fork();
  if (pid == 0) {
    QuietChild();
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(kTraceRefused);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);  // stopped by SIGTRAP at the exec
  if (!WIFSTOPPED(status)) {
    const bool refused = WIFEXITED(status) && WEXITSTATUS(status) == kTraceRefused;
    return {-1, refused ? "ptrace refused on this machine" : "the traced command did not start"};
  }
  if (ptrace(PTRACE_SETOPTIONS, pid, nullptr, PtraceData(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)) != 0) {
    const std::string why = std::string("ptrace refused on this machine (") + std::strerror(errno) + ")";
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return {-1, why};
  }
  return FollowTracee(pid);
}

// --- One board ---

struct Options {
  int runs = 5;
  std::string only;
  bool syscalls_only = false;
  std::string program, dir;
};

// What is run on one board: the program in its environment, and its two
// floors (in place, replacing whole).
struct BoardCommands {
  std::vector<std::string> run, env, bare_env, floor, floor_replace, floor_durable, preview;
  std::string list, report, log, page, stats;
};

BoardCommands CommandsFor(const Board& board, const std::string& program) {
  BoardCommands c;
  c.run = {program};
  c.env = {"QDL_DRIVE_C=" + board.root, "QDL=C:\\QDL", "PATH=/usr/bin:/bin"};
  c.list = board.root + "/floor.txt";
  c.floor = {g_self, "--floor", c.list};
  c.floor_replace = {g_self, "--floor-replace", c.list};
  c.floor_durable = {g_self, "--floor-durable", c.list};
  c.bare_env = c.env;
  c.bare_env.push_back(std::string("LD_PRELOAD=") + QDL_NO_BARRIER);
  c.report = board.root + "/report.txt";
  c.log = board.LogPath(1);
  c.page = board.root + "/preview.html";
  c.stats = board.root + "/stats.json";
  // The run's figures beside the page: both are streamed as the run goes.
  c.preview = {program, "--preview=" + c.page, "--stats=" + c.stats};
  return c;
}

// A run that must succeed, with the log removed first so that it stays
// small; bare: without its barriers.
Timed MeasureRun(const BoardCommands& c, const std::string& what, bool bare = false) {
  fs::remove(c.log);
  WarmPageCache(c.list);
  const Timed t = Measure(c.run, bare ? c.bare_env : c.env, c.report);
  if (t.status != 0) {
    std::fprintf(stderr, "qdl_bench: qdlbanr on the %s board ended with %d\n", what.c_str(), t.status);
    std::exit(1);
  }
  return t;
}

Timed MeasureFloor(const std::vector<std::string>& floor, const BoardCommands& c, const std::string& what) {
  WarmPageCache(c.list);
  const Timed t = Measure(floor, {}, c.report);
  if (t.status != 0) {
    std::fprintf(stderr, "qdl_bench: the floor (%s) of the %s board ended with %d\n", floor[1].c_str(),
                 what.c_str(), t.status);
    std::exit(1);
  }
  return t;
}

// The median of a command's times, and their spread.
struct Figure {
  double median = 0, low = 0, high = 0;
};

Figure FigureOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return {n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.front(), v.back()};
}

// A command's times, round by round, and their figures.
struct Times {
  std::vector<double> walls, cpus;
  Figure wall, cpu;
};

Times TimesOf(std::vector<double> walls, std::vector<double> cpus) {
  Times t;
  t.wall = FigureOf(walls);
  t.cpu = FigureOf(cpus);
  t.walls = std::move(walls);
  t.cpus = std::move(cpus);
  return t;
}

// The run's time over the floor's, taken round by round (the two measured
// minutes apart, in the same load of the machine) and the median of those.
double PairedRatio(const std::vector<double>& run, const std::vector<double>& floor) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < run.size() && i < floor.size(); ++i) ratios.push_back(run[i] / floor[i]);
  return FigureOf(ratios).median;
}

struct BoardResult {
  int areas = 0;
  long long records = 0;
  // The run (durable), the run without its barriers, and the floors.
  Times run, bare, floor, floor_replace, floor_durable;
  long peak_kib = 0, preview_peak_kib = 0;
  SyscallCount run_calls, floor_calls, floor_replace_calls, floor_durable_calls;
};

// Medians of runs alternating with the floors, after one of each floor to
// warm the page cache and create the banners (a run replaces existing
// ones). Each round starts with another of the five, so that none always
// follows the same one.
void TimeBoard(const BoardCommands& c, const BenchBoard& b, int runs, BoardResult& r) {
  MeasureFloor(c.floor, c, b.name);
  MeasureFloor(c.floor_replace, c, b.name);
  constexpr int kCommands = 5;
  std::vector<double> wall[kCommands], cpu[kCommands];
  for (int i = 0; i < runs; ++i) {
    for (int k = 0; k < kCommands; ++k) {
      const int which = (i + k) % kCommands;
      Timed t;
      if (which <= 1) {
        t = MeasureRun(c, b.name, /*bare=*/which == 1);
        r.peak_kib = std::max(r.peak_kib, t.peak_kib);
      } else {
        t = MeasureFloor(which == 2 ? c.floor : which == 3 ? c.floor_replace : c.floor_durable, c, b.name);
      }
      wall[which].push_back(t.wall);
      cpu[which].push_back(t.cpu);
    }
  }
  r.run = TimesOf(wall[0], cpu[0]);
  r.bare = TimesOf(wall[1], cpu[1]);
  r.floor = TimesOf(wall[2], cpu[2]);
  r.floor_replace = TimesOf(wall[3], cpu[3]);
  r.floor_durable = TimesOf(wall[4], cpu[4]);
}

// One preview of the board, for its peak memory: the page is written as
// the run goes, so it must peak as a run does whatever the page's size.
void MeasurePreview(const BoardCommands& c, const std::string& what, BoardResult& r) {
  const Timed t = Measure(c.preview, c.env, c.report);
  fs::remove(c.page);
  fs::remove(c.stats);
  if (t.status != 0) {
    std::fprintf(stderr, "qdl_bench: the preview of the %s board ended with %d\n", what.c_str(), t.status);
    std::exit(1);
  }
  r.preview_peak_kib = t.peak_kib;
}

BoardResult MeasureBoard(const Options& o, const BenchBoard& b) {
  const Board board = SetUpBoard(o.dir, b);
  const BoardCommands c = CommandsFor(board, o.program);
  // The floor writes the banners a run wrote; the quick count makes them
  // only if they are missing.
  if (!o.syscalls_only || !fs::exists(board.BannerPath(1))) MeasureRun(c, b.name);
  WriteFloorList(board, b, c.list);
  BoardResult r;
  r.areas = b.areas;
  r.records = static_cast<long long>(b.areas) * b.records_per_area;
  if (!o.syscalls_only) {
    TimeBoard(c, b, o.runs, r);
    MeasurePreview(c, b.name, r);
  }
  fs::remove(c.log);
  r.run_calls = CountSyscalls(c.run, c.env);
  r.floor_calls = CountSyscalls(c.floor, {});
  r.floor_replace_calls = CountSyscalls(c.floor_replace, {});
  r.floor_durable_calls = CountSyscalls(c.floor_durable, {});
  return r;
}

// --- The report ---

std::string PerArea(const SyscallCount& s, int areas) {
  if (s.calls < 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(s.calls) / areas);
  return text;
}

std::string Shown(const Figure& f) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f s (%.2f-%.2f)", f.median, f.low, f.high);
  return text;
}

// A floor does a part of the run's work, the least of it: coming out
// slower than the run, in wall or in CPU time, it says that the two were
// not measured alike (the machine busier for one of them), and no ratio
// of them means anything. Empty when the floor is below the run.
std::string WhyNoRatio(const Times& floor, const Times& run, const char* what) {
  char text[256];
  const auto slower = [&](const Figure& f, const Figure& r, const char* kind) {
    std::snprintf(text, sizeof text,
                  "the %s took %.3f s of %s time, the run %.3f s: a floor cannot be slower than the run it is "
                  "a part of, so the two were not measured alike (the machine was busier for the floor); "
                  "no ratio shown",
                  what, f.median, kind, r.median);
    return std::string(text);
  };
  if (floor.wall.median > run.wall.median) return slower(floor.wall, run.wall, "wall");
  if (floor.cpu.median > run.cpu.median) return slower(floor.cpu, run.cpu, "CPU");
  return {};
}

std::string Ratio(const std::vector<double>& run, const std::vector<double>& floor, bool refused) {
  if (refused) return "refused";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", PairedRatio(run, floor));
  return text;
}

void PrintHeader(bool syscalls_only) {
  if (syscalls_only) {
    std::printf("| board | areas | calls per area: run | floor durable | floor replacing | floor in place |\n");
    std::printf("|---|---:|---:|---:|---:|---:|\n");
    return;
  }
  std::printf("| board | areas | records | run: wall | run: CPU | floor durable: wall | CPU | ratio: wall | "
              "ratio: CPU | run without barriers: wall | CPU | run / without: wall | CPU | without / floor "
              "replacing: wall | CPU | floor replacing: wall | CPU | floor in place: wall | CPU | peak memory | "
              "preview's peak | calls per area: run | floor durable | floor replacing | floor in place |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
              "---:|---:|---:|---:|---:|\n");
}

// The notes on the ratios a board's row cannot show: the run against the
// durable floor, the run without barriers against the floors without.
std::vector<std::string> RefusedRatios(const BoardResult& r) {
  std::vector<std::string> notes;
  for (const std::string& note :
       {WhyNoRatio(r.floor_durable, r.run, "floor durable"), WhyNoRatio(r.floor_replace, r.bare, "floor replacing"),
        WhyNoRatio(r.floor, r.bare, "floor in place")}) {
    if (!note.empty()) notes.push_back(note);
  }
  return notes;
}

// Whether the board's row showed its ratios; the notes say why not.
bool PrintRow(const std::string& name, const BoardResult& r, bool syscalls_only) {
  const std::string run = PerArea(r.run_calls, r.areas), floor = PerArea(r.floor_calls, r.areas),
                    replace = PerArea(r.floor_replace_calls, r.areas), durable = PerArea(r.floor_durable_calls, r.areas);
  std::vector<std::string> notes;
  if (syscalls_only) {
    std::printf("| %s | %d | %s | %s | %s | %s |\n", name.c_str(), r.areas, run.c_str(), durable.c_str(),
                replace.c_str(), floor.c_str());
  } else {
    notes = RefusedRatios(r);
    const bool no_durable = !WhyNoRatio(r.floor_durable, r.run, "").empty();
    const bool no_replace = !WhyNoRatio(r.floor_replace, r.bare, "").empty();
    std::printf(
        "| %s | %d | %lld | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %.1f MiB "
        "| %.1f MiB | %s | %s | %s | %s |\n",
        name.c_str(), r.areas, r.records, Shown(r.run.wall).c_str(), Shown(r.run.cpu).c_str(),
        Shown(r.floor_durable.wall).c_str(), Shown(r.floor_durable.cpu).c_str(),
        Ratio(r.run.walls, r.floor_durable.walls, no_durable).c_str(),
        Ratio(r.run.cpus, r.floor_durable.cpus, no_durable).c_str(), Shown(r.bare.wall).c_str(),
        Shown(r.bare.cpu).c_str(), Ratio(r.run.walls, r.bare.walls, false).c_str(),
        Ratio(r.run.cpus, r.bare.cpus, false).c_str(), Ratio(r.bare.walls, r.floor_replace.walls, no_replace).c_str(),
        Ratio(r.bare.cpus, r.floor_replace.cpus, no_replace).c_str(), Shown(r.floor_replace.wall).c_str(),
        Shown(r.floor_replace.cpu).c_str(), Shown(r.floor.wall).c_str(), Shown(r.floor.cpu).c_str(),
        static_cast<double>(r.peak_kib) / 1024, static_cast<double>(r.preview_peak_kib) / 1024, run.c_str(),
        durable.c_str(), replace.c_str(), floor.c_str());
  }
  const std::pair<const SyscallCount*, const char*> counts[] = {{&r.run_calls, "run"},
                                                                 {&r.floor_durable_calls, "floor durable"},
                                                                 {&r.floor_replace_calls, "floor replacing"},
                                                                 {&r.floor_calls, "floor in place"}};
  for (const auto& [s, what] : counts) {
    if (s->calls < 0) std::printf("  (%s: system calls not counted: %s)\n", what, s->refused.c_str());
  }
  for (const std::string& note : notes) std::printf("  (%s: %s)\n", name.c_str(), note.c_str());
  std::fflush(stdout);
  return notes.empty();
}

bool PrintGoal(const std::string& what, double value, const char* unit, double limit, bool below) {
  const bool pass = below ? value < limit : value <= limit;
  std::printf("  %-48s %6.2f%s  (goal %s %.2f%s)  %s\n", what.c_str(), value, unit, below ? "<" : "<=", limit,
              unit, pass ? "pass" : "FAIL");
  return pass;
}

using Results = std::vector<std::pair<std::string, BoardResult>>;

const BoardResult* Find(const Results& results, const std::string& name) {
  for (const auto& [n, r] : results) {
    if (n == name) return &r;
  }
  return nullptr;
}

// The goals, each with pass or fail; true when all pass. A board whose
// ratios were refused has none to check: it fails.
bool PrintGoals(const Results& results) {
  std::printf("\nGoals (the run, safe from a power cut, against the durable floor and against itself without its "
              "barriers):\n");
  bool all = true;
  long peak = 0, preview_peak = 0;
  for (const auto& [name, r] : results) {
    if (!RefusedRatios(r).empty()) {
      std::printf("  %-48s refused (see above)  FAIL\n", (name + ": ratios").c_str());
      all = false;
    } else {
      all &= PrintGoal(name + ": run / floor durable, wall", PairedRatio(r.run.walls, r.floor_durable.walls), "x",
                       1.25, false);
      all &= PrintGoal(name + ": run / run without barriers, wall", PairedRatio(r.run.walls, r.bare.walls), "x",
                       1.30, false);
    }
    peak = std::max(peak, r.peak_kib);
    preview_peak = std::max(preview_peak, r.preview_peak_kib);
  }
  const BoardResult *many = Find(results, "many"), *lower = Find(results, "lower");
  if (many != nullptr && lower != nullptr) {
    all &= PrintGoal("lower / many, wall", lower->run.wall.median / many->run.wall.median, "x", 1.25, false);
  }
  if (!results.empty()) {
    all &= PrintGoal("peak memory", static_cast<double>(peak) / 1024, " MiB", 8.0, true);
    all &= PrintGoal("preview's peak memory", static_cast<double>(preview_peak) / 1024, " MiB", 8.0, true);
  }
  return all;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options o;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      o.runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--only" && i + 1 < argc) {
      o.only = argv[++i];
    } else if (a == "--syscalls-only") {
      o.syscalls_only = true;
    } else {
      positional.push_back(a);
    }
  }
  const bool known = o.only.empty() || std::any_of(std::begin(kBoards), std::end(kBoards),
                                                   [&o](const BenchBoard& b) { return b.name == o.only; });
  if (positional.size() != 2 || !known) return std::nullopt;
  o.program = fs::absolute(positional[0]).string();
  o.dir = fs::absolute(positional[1]).string();
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--measure") == 0) return MeasureMain(argc, argv);
  if (argc > 1 && (std::strcmp(argv[1], "--floor") == 0 || std::strcmp(argv[1], "--floor-replace") == 0 ||
                   std::strcmp(argv[1], "--floor-durable") == 0)) {
    return FloorMain(argc, argv);
  }
  g_self = fs::canonical("/proc/self/exe").string();
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    std::fputs("usage: qdl_bench [--runs N] [--only wide|many|lower|largest] [--syscalls-only] QDLBANR DIRECTORY\n",
               stderr);
    return 2;
  }
  PrintHeader(options->syscalls_only);
  Results results;
  bool shown = true;
  for (const BenchBoard& b : kBoards) {
    if (options->only.empty() ? !b.by_default : options->only != b.name) continue;
    const BoardResult r = MeasureBoard(*options, b);
    shown &= PrintRow(b.name, r, options->syscalls_only);
    results.emplace_back(b.name, r);
  }
  if (options->syscalls_only) return 0;
  const bool met = PrintGoals(results);
  if (!shown) std::fputs("qdl_bench: a floor came out slower than the run: see the notes above\n", stderr);
  return shown && met ? 0 : 1;
}
