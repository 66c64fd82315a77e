// Broken boards, each with the outcome it must end with, through the built
// program: fields whose length byte is past the text, files cut short,
// directories and link loops where files belong, hostile bytes in names.
//
// Every case runs in a box: the board and an empty current directory in
// one temporary directory. Whatever the case, the run must end by itself
// with its exit code and a message saying what happened, show no raw
// control byte on the console, leave the board's own files as they were
// and write nothing but banners and logs, all inside the board.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board_builder.h"
#include "console/cp437.h"
#include "device_node.h"
#include "run_program.h"

namespace qdl::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kHangSeconds = 120;

struct Box {
  Box() = default;
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;
  ~Box() { RemoveTree(outer); }
  std::string outer = MakeTempDir("qdl-box");
  std::string root = outer + "/board";
  std::string cwd = outer + "/cwd";
  Board board;
};

// Bytes at an offset of a file, in place.
void Patch(const std::string& path, std::size_t at, std::string_view bytes) {
  std::string content = ReadFile(path);
  content.replace(at, bytes.size(), bytes);
  WriteFile(path, content);
}

void Truncate(const std::string& path, std::size_t size) { WriteFile(path, ReadFile(path).substr(0, size)); }

void ReplaceByDirectory(const std::string& path) {
  fs::remove(path);
  fs::create_directories(path);
}

// What may sit where a file of the board should be: a directory, a named
// pipe (an open of which would wait for a writer), a socket or a link to a
// device that never ends (the test's own, beside it: made only by root).
enum class Stranger { kDirectory, kFifo, kSocket, kDevice };

const char* Named(Stranger kind) {
  switch (kind) {
    case Stranger::kDirectory:
      return "a directory";
    case Stranger::kFifo:
      return "a FIFO";
    case Stranger::kSocket:
      return "a socket";
    case Stranger::kDevice:
      return "a link to a zero device";
  }
  return "?";
}

void ReplaceBy(Stranger kind, const std::string& path) {
  if (kind == Stranger::kDirectory) return ReplaceByDirectory(path);
  fs::remove(path);
  if (kind == Stranger::kDevice) {
    ASSERT_TRUE(MakeDevice(path + ".device", Device::kZero)) << path;
    fs::create_symlink(path + ".device", path);
    return;
  }
  if (kind == Stranger::kFifo) {
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
    return;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path) << path;
  path.copy(address.sun_path, path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
  close(fd);
}

FileEntry File(const char* name, std::uint16_t downloads) {
  FileEntry f;
  f.name = name;
  f.downloads = downloads;
  return f;
}

// Two areas with files and a message, a colour-scheme file of defaults.
BoardPlan BaseSpec() {
  BoardPlan plan;
  AreaEntry alpha;
  alpha.name = "Alpha";
  alpha.files = std::vector<FileEntry>{File("A.ZIP", 3), File("B.ZIP", 1)};
  alpha.message = "Alpha's message\r\n";
  AreaEntry beta;
  beta.name = "Beta";
  beta.files = std::vector<FileEntry>{File("C.ZIP", 0)};
  plan.areas = {alpha, beta};
  return plan;
}

Board Write(Box& box, const BoardPlan& plan) { return box.board = WriteBoard(box.root, plan); }
Board WriteBase(Box& box) { return Write(box, BaseSpec()); }

bool IsBannerName(const std::string& leaf) {
  if (leaf.size() != 11) return false;
  const std::string upper = Upper(leaf);
  return upper.rfind("FL", 0) == 0 && upper.substr(7) == ".ASC" &&
         upper.find_first_not_of("0123456789", 2) == 7;
}

// A file's bytes in one read: the area lists of the large board are 25 MB.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// Every entry below root: a file's bytes, a link's target, a directory.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string path = entry.path().string();
    if (entry.is_symlink()) {
      entries[path] = "link:" + fs::read_symlink(entry.path()).string();
    } else if (entry.is_character_file() || entry.is_block_file()) {
      entries[path] = "device";  // never read: it may never end
    } else if (entry.is_directory()) {
      entries[path] = "directory";
    } else if (entry.is_fifo() || entry.is_socket()) {
      entries[path] = "special";
    } else {
      entries[path] = "file:" + Slurp(path);
    }
  }
  return entries;
}

struct Case {
  const char* name;
  std::function<void(Box&)> setup;
  int exit_code;
  // Shown on the console or the standard error stream (code page 437,
  // compared as the console shows it).
  std::string message;
  // Further checks of the outcome.
  std::function<void(const Box&, const RunResult&)> check = nullptr;
};

std::string Shown(const std::string& cp437) { return Cp437ToUtf8(cp437); }

void RunCase(const Case& c) {
  SCOPED_TRACE(c.name);
  Box box;
  c.setup(box);
  fs::create_directories(box.cwd);
  const std::map<std::string, std::string> before = Snapshot(box.root);

  RunOptions options;
  options.env = {"QDL=" + box.root + "/QDL"};
  options.cwd = box.cwd;
  const RunResult r = FinishProgram(StartProgram(options), kHangSeconds);

  ASSERT_FALSE(r.timed_out) << "the run hung";
  EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
  EXPECT_NE((r.out + r.err).find(Shown(c.message)), std::string::npos) << r.out << r.err;
  // The console shows every byte as a glyph: no control byte but the line end.
  for (const char ch : r.out) {
    EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 || ch == '\n') << "raw byte " << +ch;
  }
  // Lines for the operator: a report, or what to change.
  std::istringstream err_lines(r.err);
  for (std::string line; std::getline(err_lines, line);) {
    EXPECT_TRUE(line.starts_with("qdlbanr: ")) << r.err;
  }
  EXPECT_TRUE(r.err.empty() || r.err.back() == '\n') << r.err;

  // The box holds the board and the empty current directory, nothing else.
  std::vector<std::string> outer;
  for (const auto& entry : fs::directory_iterator(box.outer)) outer.push_back(entry.path().filename());
  std::sort(outer.begin(), outer.end());
  EXPECT_EQ(outer, (std::vector<std::string>{"board", "cwd"}));
  EXPECT_TRUE(fs::is_empty(box.cwd));

  // The board's own files as they were; banners and logs are the only
  // files written, a log only at its end.
  const std::map<std::string, std::string> after = Snapshot(box.root);
  const std::string logs = box.root + "/LOGS/";
  for (const auto& [path, entry] : before) {
    const auto it = after.find(path);
    const bool banner = IsBannerName(fs::path(path).filename());
    const bool log = path.rfind(logs, 0) == 0;
    if (it == after.end()) {
      ADD_FAILURE() << "removed: " << path;
    } else if (it->second != entry && !banner && !(log && it->second.rfind(entry, 0) == 0)) {
      ADD_FAILURE() << "changed: " << path;
    }
  }
  for (const auto& [path, entry] : after) {
    if (before.count(path) == 0 && !IsBannerName(fs::path(path).filename()) && path.rfind(logs, 0) != 0) {
      ADD_FAILURE() << "written: " << path;
    }
  }
  if (c.check) c.check(box, r);
}

// The board's name of a file, as the program forms and reports it.
std::string SystemName(const Box& box, const char* name) { return Upper(box.root + "/QDL\\") + name; }
std::string HeaderName(const Box& box, int area) {
  return Upper(box.root + "/FILES\\AREA1\\FLH" + ZeroPad5(area) + ".BBS");
}

void ExpectBanners(const Box& box, std::vector<int> present, std::vector<int> absent) {
  for (const int area : present) EXPECT_TRUE(Exists(box.board.BannerPath(area))) << area;
  for (const int area : absent) EXPECT_FALSE(Exists(box.board.BannerPath(area))) << area;
}

std::string Banner(const Box& box, int area) { return ReadFile(box.board.BannerPath(area)); }

// The log files of the run's LOGS directory, by name.
std::vector<std::string> LogNames(const Box& box) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(box.root + "/LOGS")) names.push_back(entry.path().filename());
  return names;
}

const char kClosing[] = "QDLBANR WIN32 Deactivated\r\n";

// A config record's FileBasePath (offset 513) and LogPath (1001), a
// constants record's SystemName (9): length bytes of 255.
constexpr std::size_t kFileBasePathAt = 513, kLogPathAt = 1001, kSystemNameAt = 9;

TEST(BadInput, FieldsWithLengthBytesPastTheirText) {
  const Case cases[] = {
      {"an area name of length 255 shows its 42 bytes",
       [](Box& b) { Patch(WriteBase(b).SystemFile("FILES.QDL"), 0, "\xFF"); }, 0, "\xFE" " Alpha",
       [](const Box& b, const RunResult&) {
         const std::vector<std::string> lines = CrLfLines(Banner(b, 1));
         ASSERT_EQ(lines.size(), 15u);
         // The title's name piece: the 42 bytes of the field.
         const std::string field = AreaRecordBytes("Alpha", 10).substr(1, 42);
         EXPECT_NE(lines[1].find(field), std::string::npos);
       }},
      {"file name and uploaders of length 255 are cut to their fields",
       [](Box& b) {
         const std::string header = WriteBase(b).HeaderPath(1);
         Patch(header, 7, "\xFF");
         Patch(header, 35, "\xFF");
         Patch(header, 71, "\xFF");
       },
       0, "\xFE" " Beta",
       [](const Box& b, const RunResult&) {
         const std::string banner = Banner(b, 1);
         EXPECT_NE(banner.find(FileHeaderBytes(File("A.ZIP", 3)).substr(8, 12) + " \x0B"), std::string::npos);
         EXPECT_NE(banner.find(FileHeaderBytes(File("A.ZIP", 3)).substr(36, 35) + "\x0B"), std::string::npos);
       }},
      {"a file base of 255 bytes names no directory: every area passed over",
       [](Box& b) { Patch(WriteBase(b).SystemFile("CONFIG.QDL"), kFileBasePathAt, "\xFF"); }, 0,
       "Use -? OR /? for Help",
       [](const Box& b, const RunResult& r) {
         ExpectBanners(b, {}, {1, 2});
         EXPECT_EQ(r.out.find(Shown("\xFE Alpha")), std::string::npos);
       }},
      {"a log path of 255 bytes: the log is the file it names",
       [](Box& b) { Patch(WriteBase(b).SystemFile("CONFIG.QDL"), kLogPathAt, "\xFF"); }, 0,
       "\xFE" " Beta",
       [](const Box& b, const RunResult&) {
         const std::vector<std::string> names = LogNames(b);
         ASSERT_EQ(names.size(), 1u);
         EXPECT_EQ(names[0].rfind("QDL1.LOG", 0), 0u);
         EXPECT_GT(names[0].size(), 8u);
         const std::string log = ReadFile(b.root + "/LOGS/" + names[0]);
         EXPECT_EQ(log.substr(log.size() - sizeof kClosing + 1), kClosing);
       }},
      // Cut at 255 bytes, a banner's name would be the file base itself.
      {"a file base of 255 bytes that names FILES.QDL is never replaced by a banner",
       [](Box& b) {
         BoardPlan plan = BaseSpec();
         plan.file_base = b.root + "/QDL/";
         plan.file_base += std::string(255 - plan.file_base.size() - 9, '/') + "FILES.QDL";
         Write(b, plan);
       },
       0, "Use -? OR /? for Help", [](const Box& b, const RunResult&) { ExpectBanners(b, {}, {1, 2}); }},
      {"a system name of length 255 is cut to 44 in the footer",
       [](Box& b) {
         BoardPlan plan = BaseSpec();
         plan.system_name = std::string(255, 'S');
         Write(b, plan);
       },
       0, "\xFE" " Beta",
       [](const Box& b, const RunResult&) {
         const std::vector<std::string> lines = CrLfLines(Banner(b, 2));
         ASSERT_EQ(lines.size(), 9u);
         EXPECT_NE(lines[7].find("\x0B" "b0e" + std::string(44, 'S') + "\x0B" "b0a"), std::string::npos);
       }},
      {"a system name whose length byte is 255 takes the record's bytes",
       [](Box& b) { Patch(WriteBase(b).SystemFile("CONSTANT.QDL"), kSystemNameAt, "\xFF"); }, 0,
       "\xFE" " Beta", [](const Box& b, const RunResult&) { EXPECT_EQ(CrLfLines(Banner(b, 2)).size(), 9u); }},
  };
  for (const Case& c : cases) RunCase(c);
}

TEST(BadInput, FilesCutShort) {
  const Case cases[] = {
      {"a partial record at the end of FILES.QDL is never read",
       [](Box& b) { AppendFile(WriteBase(b).SystemFile("FILES.QDL"), std::string(100, 'x')); }, 0,
       "\xFE" " Beta", [](const Box& b, const RunResult&) { ExpectBanners(b, {1, 2}, {}); }},
      {"FILEPATH.QDL cut inside its last record",
       [](Box& b) { Truncate(WriteBase(b).SystemFile("FILEPATH.QDL"), 256 + 200); }, 100, "FILEPATH.QDL",
       [](const Box& b, const RunResult&) { ExpectBanners(b, {1}, {2}); }},
      {"FILEPATH.QDL a whole record shorter than FILES.QDL",
       [](Box& b) { Truncate(WriteBase(b).SystemFile("FILEPATH.QDL"), 256); }, 100, "FILEPATH.QDL",
       [](const Box& b, const RunResult&) { ExpectBanners(b, {1}, {2}); }},
      {"a file header file cut inside a record",
       [](Box& b) { Truncate(WriteBase(b).HeaderPath(1), 128 + 60); }, 100, "FLH00001.BBS",
       [](const Box& b, const RunResult&) { ExpectBanners(b, {}, {1, 2}); }},  // nothing replaced
      {"a configuration file shorter than its record",
       [](Box& b) { Truncate(WriteBase(b).SystemFile("CONFIG.QDL"), 6000); }, 100, "CONFIG.QDL"},
      {"an empty configuration file", [](Box& b) { Truncate(WriteBase(b).SystemFile("CONFIG.QDL"), 0); },
       100, "CONFIG.QDL"},
      {"a constants file shorter than its record",
       [](Box& b) { Truncate(WriteBase(b).SystemFile("CONSTANT.QDL"), 1609); }, 100, "CONSTANT.QDL"},
  };
  for (const Case& c : cases) RunCase(c);
}

TEST(BadInput, AnAreaListOfMoreThan65535RecordsEndsAfterArea65535) {
  const Case c{"65537 records, areas 1, 65535, 65536 and 65537 defined",
               [](Box& b) {
                 BoardPlan plan;
                 plan.make_area_directories = false;  // most areas are empty records
                 plan.areas.resize(65537);
                 for (const int n : {1, 65535, 65536, 65537}) {
                   plan.areas[static_cast<std::size_t>(n - 1)].name = "Area " + std::to_string(n);
                 }
                 const Board board = Write(b, plan);
                 for (const int n : {1, 65535}) {
                   fs::create_directories(fs::path(board.HeaderPath(n)).parent_path());
                   WriteFile(board.HeaderPath(n), FileHeaderBytes(File("X.ZIP", 1)));
                 }
               },
               0, "\xFE" " Area 65535",
               [](const Box& b, const RunResult& r) {
                 ExpectBanners(b, {1, 65535}, {65536, 65537});
                 EXPECT_EQ(CrLfLines(Banner(b, 65535)).size(), 13u);
                 EXPECT_EQ(r.out.find("Area 65536"), std::string::npos);
               }};
  RunCase(c);
}

// Refused like a file that may not be read, at once: nothing of the kind
// ever holds the run. A device is only written (the log, below).
TEST(BadInput, SomethingElseWhereAFileShouldBe) {
  for (const Stranger kind : {Stranger::kDirectory, Stranger::kFifo, Stranger::kSocket, Stranger::kDevice}) {
    SCOPED_TRACE(Named(kind));
    if (kind == Stranger::kDevice && geteuid() != 0) continue;  // no device of the test's own
    const auto put = [kind](const std::string& path) { ReplaceBy(kind, path); };
    const bool directory = kind == Stranger::kDirectory;
    const bool device = kind == Stranger::kDevice;
    const Case cases[] = {
        {"CONFIG.QDL", [&](Box& b) { put(WriteBase(b).SystemFile("CONFIG.QDL")); }, 5,
         "CONFIG.QDL"},
        {"CONSTANT.QDL", [&](Box& b) { put(WriteBase(b).SystemFile("CONSTANT.QDL")); }, 5,
         "CONSTANT.QDL"},
        {"FILES.QDL", [&](Box& b) { put(WriteBase(b).SystemFile("FILES.QDL")); }, 1,
         "\xFE Exiting at Errorlevel 1",
         [](const Box& b, const RunResult& r) {
           EXPECT_NE(r.out.find(Shown("\xFE Error 5 opening " + SystemName(b, "FILES.QDL"))), std::string::npos);
           ExpectBanners(b, {}, {1, 2});
         }},
        {"FILEPATH.QDL", [&](Box& b) { put(WriteBase(b).SystemFile("FILEPATH.QDL")); }, 1,
         "\xFE Exiting at Errorlevel 1",
         [](const Box& b, const RunResult& r) {
           EXPECT_NE(r.out.find(Shown("\xFE Error 5 opening " + SystemName(b, "FILEPATH.QDL"))), std::string::npos);
         }},
        {"QDLBANR.CTL: the default colours",
         [&](Box& b) { put(WriteBase(b).SystemFile("QDLBANR.CTL")); }, 0, "\xFE Beta",
         [](const Box& b, const RunResult&) {
           EXPECT_EQ(Banner(b, 1).rfind("\x0B" "b0b \xD5", 0), 0u);
         }},
        {"an area's message file: no message",
         [&](Box& b) { put(WriteBase(b).SystemFile("MSG00001.FAM")); }, 0, "\xFE Beta",
         [](const Box& b, const RunResult&) { EXPECT_EQ(CrLfLines(Banner(b, 1)).size(), 13u); }},
        {"a file header file: reported, the banner left empty",
         [&](Box& b) { put(WriteBase(b).HeaderPath(1)); }, 0, "\xFE Beta",
         [](const Box& b, const RunResult& r) {
           EXPECT_NE(r.out.find(Shown("\xFE Error 5 opening " + HeaderName(b, 1))), std::string::npos);
           EXPECT_EQ(Banner(b, 1), "");
           EXPECT_EQ(CrLfLines(Banner(b, 2)).size(), 9u);
         }},
        {directory ? "a banner: the area passed over" : "a banner: replaced by the banner",
         [&](Box& b) { put(WriteBase(b).AreaFile(1, "FL00001.ASC")); }, 0, "\xFE Beta",
         [directory](const Box& b, const RunResult& r) {
           const std::string banner = b.board.AreaFile(1, "FL00001.ASC");
           EXPECT_EQ(fs::is_directory(banner), directory);
           EXPECT_EQ(fs::is_regular_file(banner), !directory);
           EXPECT_EQ(r.out.find(Shown("\xFE Alpha")) == std::string::npos, directory);
           EXPECT_EQ(CrLfLines(Banner(b, 2)).size(), 9u);
         }},
        {device ? "the log: written as ever" : "the log", [&](Box& b) { put(WriteBase(b).root + "/LOGS/QDL1.LOG"); },
         device ? 0 : 5, device ? "\xFE Beta" : "QDL1.LOG"},
    };
    for (const Case& c : cases) RunCase(c);
  }
}

// A device is written as it always is: the board may throw its log away
// (into a null device of the test's own, which stays one).
TEST(BadInput, ADeviceAsTheLog) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to make a device";
  const Case c = {"a null device as the log",
                  [](Box& b) {
                    BoardPlan plan = BaseSpec();
                    plan.log_path = b.root + "/NULL";
                    Write(b, plan);
                    ASSERT_TRUE(MakeDevice(plan.log_path, Device::kNull));
                  },
                  0, "\xFE Beta", [](const Box& b, const RunResult&) { ExpectBanners(b, {1, 2}, {}); }};
  RunCase(c);
}

TEST(BadInput, SymbolicLinkLoops) {
  const auto loop = [](const std::string& path) { fs::create_symlink(fs::path(path).filename(), path); };
  const Case cases[] = {
      {"the system directory", [&](Box& b) {
         WriteBase(b);
         loop(b.root + "/LOOP");
         fs::remove_all(b.root + "/QDL");
         fs::create_symlink("LOOP", b.root + "/QDL");
       },
       1, "\xFE System Path Invalid."},
      {"the file base: every area passed over", [&](Box& b) {
         BoardPlan plan = BaseSpec();
         plan.file_base = b.root + "/LOOP/FILES\\";
         Write(b, plan);
         loop(b.root + "/LOOP");
       },
       0, "Use -? OR /? for Help", [](const Box& b, const RunResult&) { ExpectBanners(b, {}, {1, 2}); }},
      {"the log's directory", [&](Box& b) {
         BoardPlan plan = BaseSpec();
         plan.log_path = b.root + "/LOOP/QDL1.LOG";
         Write(b, plan);
         loop(b.root + "/LOOP");
       },
       1, "\xFE Invalid Log Path : "},
      {"a file header file: reported as not found",
       [&](Box& b) {
         const std::string header = WriteBase(b).HeaderPath(1);
         fs::remove(header);
         loop(header);
       },
       0, "\xFE" " Beta",
       [](const Box& b, const RunResult& r) {
         EXPECT_NE(r.out.find(Shown("\xFE " + HeaderName(b, 1) + " not found")), std::string::npos);
         EXPECT_EQ(Banner(b, 1), "");
       }},
      {"the configuration file", [&](Box& b) {
         const std::string config = WriteBase(b).SystemFile("CONFIG.QDL");
         fs::remove(config);
         loop(config);
       },
       3, "CONFIG.QDL"},
  };
  for (const Case& c : cases) RunCase(c);
}

TEST(BadInput, HostileBytesInNames) {
  const std::string hostile = std::string("\x1B[2J\x00\x1A\xFF", 7);
  const Case cases[] = {
      {"an area name: glyphs on the console, the bytes in the banner",
       [&](Box& b) {
         BoardPlan plan = BaseSpec();
         plan.areas[0].name = "Al" + hostile + "pha";
         Write(b, plan);
       },
       0, "\xFE Al",
       [&](const Box& b, const RunResult& r) {
         EXPECT_NE(r.out.find("\xE2\x86\x90[2J \xE2\x86\x92\xC2\xA0"), std::string::npos);  // ← → and NBSP
         EXPECT_NE(Banner(b, 1).find("Al" + hostile + "pha"), std::string::npos);
       }},
      {"a log path whose missing directory holds control bytes: shown as glyphs",
       [&](Box& b) {
         BoardPlan plan = BaseSpec();
         plan.log_path = b.root + "/LO" + hostile.substr(0, 4) + "GS/QDL*N.LOG";
         Write(b, plan);
       },
       1, "\xFE Invalid Log Path : "},
      {"a log path with 0x1A, 0xFF and ESC: a log of that name",
       [&](Box& b) {
         BoardPlan plan = BaseSpec();
         plan.log_path = b.root + "/LOGS/QDL\x1A\xFF\x1B*N.LOG";
         Write(b, plan);
       },
       0, "\xFE Beta",
       [](const Box& b, const RunResult&) {
         EXPECT_EQ(LogNames(b), (std::vector<std::string>{"QDL\x1A\xFF\x1B" "1.LOG"}));
       }},
      {"a file base with 0x1A, 0xFF and ESC reaches its directory",
       [&](Box& b) {
         BoardPlan plan = BaseSpec();
         plan.file_base = b.root + "/FI\x1A\xFF\x1BLES\\";
         Write(b, plan);
         fs::rename(b.root + "/FILES", b.root + "/FI\x1A\xFF\x1BLES");
       },
       0, "\xFE Beta",
       [](const Box& b, const RunResult&) {
         EXPECT_EQ(CrLfLines(ReadFile(b.root + "/FI\x1A\xFF\x1BLES/AREA1/FL00002.ASC")).size(), 9u);
       }},
      // A NUL byte ends a path for the operating system: the program must
      // not open what the path names up to it.
      {"a file base with a NUL byte after the path of FILES.QDL",
       [&](Box& b) {
         BoardPlan plan = BaseSpec();
         plan.file_base = b.root + "/QDL/FILES.QDL" + std::string(1, '\0') + "\\";
         Write(b, plan);
       },
       0, "Use -? OR /? for Help", [](const Box& b, const RunResult&) { ExpectBanners(b, {}, {1, 2}); }},
      {"a log path with a NUL byte after the path of CONSTANT.QDL",
       [&](Box& b) {
         BoardPlan plan = BaseSpec();
         plan.log_path = b.root + "/QDL/CONSTANT.QDL" + std::string(1, '\0') + ".LOG";
         Write(b, plan);
       },
       123, "error 123", [](const Box& b, const RunResult&) { ExpectBanners(b, {}, {1, 2}); }},
  };
  for (const Case& c : cases) RunCase(c);
}

// On a terminal too: an escape sequence in a name (here one that would set
// the window's title) reaches the terminal as glyphs.
TEST(BadInput, AnAreaNameWithAnEscapeSequenceOnATerminal) {
  Box box;
  BoardPlan plan = BaseSpec();
  plan.areas[0].name = "Al\x1B]0;title\x07pha";
  Write(box, plan);
  fs::create_directories(box.cwd);
  RunOptions options;
  options.env = {"QDL=" + box.root + "/QDL", "TERM=xterm"};
  options.cwd = box.cwd;
  const RunResult r = RunProgramOnTerminal(options, 80, 25);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.out.find("\x1B]"), std::string::npos);
  EXPECT_EQ(r.out.find('\x07'), std::string::npos);
  EXPECT_NE(r.out.find("Al\xE2\x86\x90]0;title\xE2\x80\xA2pha"), std::string::npos);  // ← and •
}

TEST(BadInput, ALogPathOf255BytesWhoseMarkersGrowIt) {
  const Case c{"every *T becomes QHD; the path is cut at 255",
               [](Box& b) {
                 BoardPlan plan = BaseSpec();
                 const std::string dir = b.root + "/LOGS/";
                 plan.log_path = dir;
                 while (plan.log_path.size() + 2 <= 255) plan.log_path += "*T";
                 Write(b, plan);
               },
               0, "\xFE Beta",
               [](const Box& b, const RunResult&) {
                 const std::vector<std::string> names = LogNames(b);
                 ASSERT_EQ(names.size(), 1u);
                 const std::string dir = b.root + "/LOGS/";
                 EXPECT_EQ(dir.size() + names[0].size(), 255u);
                 EXPECT_EQ(names[0].find_first_not_of("QHD"), std::string::npos);
                 EXPECT_EQ(names[0].rfind("QHDQHD", 0), 0u);
               }};
  RunCase(c);
}

// Control bytes, a bare CR as the ninth byte, then noise without a line's
// end, a 0x1A or a blank in the part that matters.
std::string BinaryMessage() {
  std::string noise;
  unsigned state = 12345;
  for (int i = 0; i < 4096; ++i) {
    state = state * 1103515245u + 12345u;
    char c = static_cast<char>((state >> 16) & 0xFF);
    if (i < 100 && (c == '\n' || c == '\r' || c == '\x1A' || c == ' ')) c = 'n';
    noise += c;
  }
  return std::string("\x01\x1B\x00\xFF\x0B" "bzz\r", 9) + noise;
}

TEST(BadInput, ColourSchemeAndMessageFiles) {
  const Case cases[] = {
      {"an empty QDLBANR.CTL: every slot empty, the credit keeps its colour",
       [](Box& b) {
         BoardPlan plan = BaseSpec();
         plan.colour_scheme = "";
         Write(b, plan);
       },
       0, "\xFE Beta",
       [](const Box& b, const RunResult&) {
         const std::string banner = Banner(b, 1);
         EXPECT_EQ(std::count(banner.begin(), banner.end(), '\x0B'), 1);
         EXPECT_NE(banner.find("\x0B" "b0f"), std::string::npos);
       }},
      {"a message file of binary data: its first line as bytes",
       [](Box& b) {
         BoardPlan plan = BaseSpec();
         plan.areas[0].message = BinaryMessage();
         Write(b, plan);
       },
       0, "\xFE Beta",
       [](const Box& b, const RunResult&) {
         const std::vector<std::string> lines = CrLfLines(Banner(b, 1));
         ASSERT_EQ(lines.size(), 15u);
         // The first line: up to the first LF or 0x1A, at most 76 bytes
         // examined, the bare CR among them dropped: 75 bytes, centred in
         // 76 (no blank before, one after).
         const std::string message = BinaryMessage();
         const std::string shown = message.substr(0, 8) + message.substr(9, 67);
         EXPECT_EQ(lines[11], " \xB3\x0B" "b4f" + shown + " \x0B" "b0b\xB3");
       }},
  };
  for (const Case& c : cases) RunCase(c);
}

}  // namespace
}  // namespace qdl::testing
