// The benchmark of whole runs against their I/O floor (`make bench`).
//
//   qdl_bench [--runs N] [--only wide|many|lower] QDLBANR DIRECTORY
//
// Writes three large boards into DIRECTORY with the tests' fixture builder
// (once; a marker file keeps them), then times whole runs of QDLBANR on
// each, alternating with the board's I/O floor: `cat` of every file the run
// reads, to /dev/null, plus creating as many files of the banners' size as
// the run creates. Prints the medians, their ratio and the run's peak
// resident memory.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "board_builder.h"

extern char** environ;

namespace fs = std::filesystem;
using qdl::testing::AreaEntry;
using qdl::testing::BoardPlan;
using qdl::testing::FileEntry;

namespace {

struct BenchBoard {
  std::string name;
  int areas = 0;
  int records_per_area = 0;
  int message_every = 0;  // a message file for every k-th area
  bool lower_case = false;
};

const BenchBoard kBoards[] = {
    {"wide", 2000, 500, 10, false},
    {"many", 65535, 2, 1, false},
    {"lower", 65535, 2, 1, true},
};

BoardPlan PlanFor(const BenchBoard& b) {
  BoardPlan plan;
  plan.system_name = "Benchmark Board";
  plan.lower_case = b.lower_case;
  plan.areas.reserve(static_cast<std::size_t>(b.areas));
  for (int n = 1; n <= b.areas; ++n) {
    AreaEntry a;
    a.name = "Area number " + std::to_string(n);
    std::vector<FileEntry> files(static_cast<std::size_t>(b.records_per_area));
    for (int i = 0; i < b.records_per_area; ++i) {
      FileEntry& f = files[static_cast<std::size_t>(i)];
      f.name = "F" + std::to_string(i) + ".ZIP";
      f.size = 1000 + i * 37;
      f.downloads = static_cast<std::uint16_t>((i * 7919 + n) % 500);
      f.offline = i % 9 == 0;
    }
    a.files = std::move(files);
    if (n % b.message_every == 0) a.message = "Message of area " + std::to_string(n) + "\r\n";
    plan.areas.push_back(std::move(a));
  }
  return plan;
}

// Every file a run reads, as on disk.
std::vector<std::string> InputsOf(const qdl::testing::Board& board, const BenchBoard& b) {
  std::vector<std::string> files = {board.SystemFile("CONFIG.QDL"), board.SystemFile("CONSTANT.QDL"),
                                    board.SystemFile("FILES.QDL"), board.SystemFile("FILEPATH.QDL")};
  for (int n = 1; n <= b.areas; ++n) {
    if (n % b.message_every == 0) files.push_back(board.SystemFile("MSG" + qdl::testing::ZeroPad5(n) + ".FAM"));
    files.push_back(board.HeaderPath(n));
  }
  return files;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Timed {
  double seconds = 0;
  long peak_kib = 0;
  int status = 0;
};

// Runs argv with stdout and stderr to /dev/null and waits: wall time and
// the child's peak resident memory.
Timed RunAndWait(char* const* argv, char* const* envp) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execve(argv[0], argv, envp);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Timed t;
  t.seconds = Seconds(start);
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
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  RunAndWait(argv.data(), envp.data());
  Timed t;
  FILE* f = std::fopen(report.c_str(), "r");
  if (f == nullptr || std::fscanf(f, "%lf %ld %d", &t.seconds, &t.peak_kib, &t.status) != 3) {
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
  std::fprintf(f, "%.6f %ld %d\n", t.seconds, t.peak_kib, t.status);
  return std::fclose(f) == 0 ? 0 : 1;
}

// The floor: cat of every input to /dev/null (in batches that fit on a
// command line), then as many files of the banner's size created.
int FloorMain(int argc, char** argv) {
  // qdl_bench --floor LIST OUTDIR COUNT BYTES
  if (argc != 6) return 2;
  std::vector<std::string> inputs;
  {
    FILE* list = std::fopen(argv[2], "r");
    if (list == nullptr) return 1;
    char line[4096];
    while (std::fgets(line, sizeof line, list) != nullptr) {
      line[std::strcspn(line, "\n")] = '\0';
      inputs.emplace_back(line);
    }
    std::fclose(list);
  }
  const std::string out_dir = argv[3];
  const int outputs = std::atoi(argv[4]);
  const std::string bytes(static_cast<std::size_t>(std::atol(argv[5])), 'b');
  constexpr std::size_t kBatch = 4000;
  char cat[] = "/bin/cat";
  for (std::size_t at = 0; at < inputs.size(); at += kBatch) {
    std::vector<char*> args = {cat};
    for (std::size_t i = at; i < std::min(inputs.size(), at + kBatch); ++i) args.push_back(inputs[i].data());
    args.push_back(nullptr);
    char* no_env[] = {nullptr};
    if (RunAndWait(args.data(), no_env).status != 0) return 1;
  }
  for (int i = 0; i < outputs; ++i) {
    const std::string path = out_dir + "/FL" + std::to_string(i) + ".ASC";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return 1;
    close(fd);
  }
  return 0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--measure") == 0) return MeasureMain(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--floor") == 0) return FloorMain(argc, argv);
  g_self = fs::canonical("/proc/self/exe").string();
  int runs = 7;
  std::string only;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) {
    std::fputs("usage: qdl_bench [--runs N] [--only wide|many|lower] QDLBANR DIRECTORY\n", stderr);
    return 2;
  }
  const std::string program = fs::absolute(positional[0]).string();
  const std::string dir = fs::absolute(positional[1]).string();

  std::printf("| board | areas | records | run (median) | floor (median) | ratio | peak memory |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
  double many_run = 0, lower_run = 0;
  for (const BenchBoard& b : kBoards) {
    if (!only.empty() && only != b.name) continue;
    const std::string root = dir + "/" + b.name;
    const std::string marker = root + "/.complete";
    if (!fs::exists(marker)) {
      std::fprintf(stderr, "writing the %s board...\n", b.name.c_str());
      fs::remove_all(root);
      fs::create_directories(root);
      qdl::testing::WriteBoard(root, PlanFor(b));
      qdl::testing::WriteFile(marker, "");
    }
    qdl::testing::Board board;
    board.root = root;
    board.lower_case = b.lower_case;
    board.system_dir = root + (b.lower_case ? "/qdl/" : "/QDL/");
    board.files_dir = root + (b.lower_case ? "/files/" : "/FILES/");
    board.logs_dir = root + (b.lower_case ? "/logs/" : "/LOGS/");
    const std::string list = root + "/inputs.txt";
    {
      std::string text;
      for (const std::string& f : InputsOf(board, b)) text += f + "\n";
      qdl::testing::WriteFile(list, text);
    }
    const std::string out_dir = root + "/floor-out";
    fs::create_directories(out_dir);
    const std::string report = root + "/report.txt";
    const std::vector<std::string> env = {"QDL=" + root + "/QDL", "PATH=/usr/bin:/bin"};
    const auto floor = [&](std::size_t banner_bytes) {
      return Measure({g_self, "--floor", list, out_dir, std::to_string(b.areas), std::to_string(banner_bytes)},
                     {}, report);
    };

    // Warm the page cache and the banners (a run replaces existing ones).
    floor(1);
    const Timed warm = Measure({program}, env, report);
    if (warm.status != 0) {
      std::fprintf(stderr, "qdlbanr on the %s board ended with %d\n", b.name.c_str(), warm.status);
      return 1;
    }
    const std::size_t banner_bytes = fs::file_size(board.BannerPath(1));

    std::vector<double> run_times, floor_times;
    long peak = 0;
    for (int i = 0; i < runs; ++i) {
      fs::remove(board.LogPath(1));  // the log stays small between runs
      const Timed t = Measure({program}, env, report);
      if (t.status != 0) return 1;
      run_times.push_back(t.seconds);
      peak = std::max(peak, t.peak_kib);
      const Timed f = floor(banner_bytes);
      if (f.status != 0) return 1;
      floor_times.push_back(f.seconds);
    }
    const double run = Median(run_times), floor_median = Median(floor_times);
    if (b.name == "many") many_run = run;
    if (b.name == "lower") lower_run = run;
    std::printf("| %s | %d | %d | %.3f s | %.3f s | %.2f | %.1f MiB |\n", b.name.c_str(), b.areas,
                b.areas * b.records_per_area, run, floor_median, run / floor_median,
                static_cast<double>(peak) / 1024);
    std::fflush(stdout);
  }
  if (many_run > 0 && lower_run > 0) std::printf("\nlower / many: %.2f\n", lower_run / many_run);
  return 0;
}
