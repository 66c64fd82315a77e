/*
 * Turns a BoardPlan into files on disk and gives back a Board whose methods find them again.
 * WriteBoard sets the board's case and directories first, since every later path is formed from
 * them, then writes the fixed-size records that the *Bytes functions make. Those functions start
 * from a patterned record and put values only at the offsets they know. The rest are helpers for
 * temporary directories, whole files and text lines; the file helpers throw std::runtime_error
 * when a file cannot be opened.
 */
#include "board_builder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "platform/common/fold.h"

namespace qdl::testing {

namespace fs = std::filesystem;

namespace {

// Low byte first whatever the host's byte order: 0x1234 is stored as 34 12.
void Put16(std::string& r, std::size_t at, std::uint16_t v) {
  r[at] = static_cast<char>(v & 0xFF);
  r[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& r, std::size_t at, std::int32_t v) {
  // Shifting the unsigned form keeps negative values well defined: -2 is stored as FE FF FF FF.
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) r[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

// A stored text: a length byte, then the text, in a field of max + 1 bytes.
void PutText(std::string& r, std::size_t at, std::string_view text, std::size_t max,
             int length_byte = -1) {
  // Text longer than max is cut, so a field never runs into the next one. Bytes after a shorter
  // text keep the record's pattern, as a reader must go by the length byte alone.
  const std::size_t n = text.size() < max ? text.size() : max;
  // A length_byte of 0 or more is stored as given, even when it disagrees with the text, so that a
  // test can write a record whose length is wrong; -1 stores the true length.
  r[at] = static_cast<char>(length_byte >= 0 ? length_byte : static_cast<int>(n));
  for (std::size_t i = 0; i < n; ++i) r[at + 1 + i] = text[i];
}

// Opaque bytes are filled with a pattern, so that nothing depends on zeros.
std::string Record(std::size_t size) {
  std::string r(size, '\0');
  // The mask leaves the top two bits of 0xA5 alone, so every filler byte lies between 0x80 and
  // 0xBF and none is zero; the pattern repeats every 64 bytes.
  for (std::size_t i = 0; i < size; ++i) r[i] = static_cast<char>(0xA5 ^ (i & 0x3F));
  return r;
}

std::string Name(const Board& b, std::string_view upper) {
  return b.lower_case ? Lower(upper) : std::string(upper);
}

}  // namespace

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    // Only A to Z change; bytes above 0x7F pass through whether char is signed or not.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  }
  return out;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = FoldByte(c);
  return out;
}

std::string FullPathForm(std::string_view path) {
  std::string out(path);
#ifdef _WIN32
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
#endif
  return out;
}

std::string ZeroPad5(int n) {
  char buffer[16];
  // Five is a minimum width: 7 gives "00007", while 123456 keeps all six digits.
  std::snprintf(buffer, sizeof buffer, "%05d", n);
  return buffer;
}

std::string AreaRecordBytes(std::string_view name, std::uint16_t list_security, int length_byte) {
  std::string r = Record(128);
  // The name's field takes bytes 0 to 42, its length byte included, so the security level follows
  // it directly at 43.
  PutText(r, 0, name, 42, length_byte);
  Put16(r, 43, list_security);
  return r;
}

std::string AreaPathRecordBytes(std::uint16_t download_security, std::uint8_t age_check,
                                std::uint8_t path_flags) {
  std::string r = Record(256);
  Put16(r, 123, download_security);
  r[144] = static_cast<char>(age_check);
  r[145] = static_cast<char>(path_flags);
  return r;
}

std::string FileHeaderBytes(const FileEntry& f) {
  std::string r = Record(128);
  // Bits other than 2 are set or clear at random in real files.
  r[6] = static_cast<char>(f.offline ? 0x04 | 0x41 : 0x41);
  PutText(r, 7, f.name, 12);
  Put32(r, 22, f.size);
  Put16(r, 30, f.downloads);
  PutText(r, 35, f.uploader, 35);
  PutText(r, 71, f.alias, 35);
  return r;
}

std::string SystemConfigBytes(std::string_view file_base, std::string_view log_path) {
  std::string r = Record(6144);
  PutText(r, 513, file_base, 255);
  PutText(r, 1001, log_path, 255);
  return r;
}

std::string SystemConstantsBytes(std::string_view system_name, std::uint8_t use_alias_names) {
  std::string r = Record(1610);
  PutText(r, 9, system_name, 255);
  // Offset 1609 is the record's last byte, so the record cannot be made any shorter.
  r[1609] = static_cast<char>(use_alias_names);
  return r;
}

std::string Board::SystemFile(std::string_view name) const { return system_dir + Name(*this, name); }

std::string Board::AreaFile(int area, std::string_view name) const {
  // A hundred areas share a directory: areas 1 to 100 are in AREA1, and area 101 starts AREA2.
  return files_dir + Name(*this, "AREA" + std::to_string((area - 1) / 100 + 1)) + "/" +
         Name(*this, name);
}

namespace {

// The program creates a file with the name as it forms it (upper case),
// unless a file of another case is there to be replaced.
std::string Created(const std::string& dir, const std::string& upper) {
  // Only the file's own name is tried in lower case; dir must already be in the case used on disk.
  // The answer can change once a file appears, so ask again after a run rather than keep the path.
  if (Exists(dir + Lower(upper))) return dir + Lower(upper);
  return dir + upper;
}

}  // namespace

std::string Board::BannerPath(int area) const {
  return Created(files_dir + Name(*this, "AREA" + std::to_string((area - 1) / 100 + 1)) + "/",
                 "FL" + ZeroPad5(area) + ".ASC");
}

std::string Board::HeaderPath(int area) const { return AreaFile(area, "FLH" + ZeroPad5(area) + ".BBS"); }

std::string Board::LogPath(int node) const {
  return Created(logs_dir, "QDL" + std::to_string(node) + ".LOG");
}

Board WriteBoard(const std::string& root, const BoardPlan& plan) {
  Board b;
  b.root = root;
  // Must be set before the first call of Name, which reads it to choose the case of the
  // directories below.
  b.lower_case = plan.lower_case;
  b.system_dir = root + "/" + Name(b, "QDL") + "/";
  b.files_dir = root + "/" + Name(b, "FILES") + "/";
  b.logs_dir = root + "/" + Name(b, "LOGS") + "/";
  fs::create_directories(b.system_dir);
  fs::create_directories(b.files_dir);
  fs::create_directories(b.logs_dir);

  // The default paths keep upper-case names even on a lower-case board, so the configured name and
  // the one on disk then differ in case.
  const std::string file_base = plan.file_base.empty() ? root + "/FILES\\" : plan.file_base;
  const std::string log_path = plan.log_path.empty() ? root + "/LOGS/QDL*N.LOG" : plan.log_path;
  WriteFile(b.SystemFile("CONFIG.QDL"), SystemConfigBytes(file_base, log_path));
  WriteFile(b.SystemFile("CONSTANT.QDL"), SystemConstantsBytes(plan.system_name, plan.use_alias_names));

  std::string areas, paths;
  areas.reserve(plan.areas.size() * 128);
  paths.reserve(plan.areas.size() * 256);
  for (std::size_t i = 0; i < plan.areas.size(); ++i) {
    const AreaEntry& a = plan.areas[i];
    // An area's number is its place in the plan, from 1: area 3's records start at byte 256 of
    // FILES.QDL and byte 512 of FILEPATH.QDL.
    const int n = static_cast<int>(i + 1);
    areas += AreaRecordBytes(a.name, a.list_security);
    paths += AreaPathRecordBytes(a.download_security, a.age_check, a.path_flags);
    if (a.message) WriteFile(b.SystemFile("MSG" + ZeroPad5(n) + ".FAM"), *a.message);
    if (plan.make_area_directories) {
      const std::string header = b.HeaderPath(n);
      // Made even for an area without a file header file, so that its directory is there either
      // way.
      fs::create_directories(fs::path(header).parent_path());
      if (a.files) {
        const std::vector<FileEntry> asked = plan.area_files ? plan.area_files(n) : std::vector<FileEntry>{};
        // Both choices are const lvalues, so the reference binds without copying; asked lives only
        // for this area, which keeps one area's generated files in memory at a time.
        const std::vector<FileEntry>& files = plan.area_files ? asked : *a.files;
        std::string bytes;
        bytes.reserve(files.size() * 128);
        for (const FileEntry& f : files) bytes += FileHeaderBytes(f);
        WriteFile(header, bytes);
      }
    }
  }
  WriteFile(b.SystemFile("FILES.QDL"), areas);
  WriteFile(b.SystemFile("FILEPATH.QDL"), paths);
  if (plan.colour_scheme) WriteFile(b.SystemFile("QDLBANR.CTL"), *plan.colour_scheme);
  return b;
}

#ifdef _WIN32
// Windows has no mkdtemp: random names, each made only if it is new.
std::string MakeTempDir(std::string_view tag) {
  static std::mt19937 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path dir = fs::temp_directory_path() / (std::string(tag) + "-" + std::to_string(random()));
    if (fs::create_directory(dir)) return dir.string();
  }
  throw std::runtime_error("cannot make a temporary directory");
}
#else
std::string MakeTempDir(std::string_view tag) {
  // Making the directory is what claims the name: another process that
  // drew the same one (a forked child goes on with its parent's draws)
  // finds it there and draws again.
  static std::mt19937_64 draws{std::random_device{}()};
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[17];
    // Sixteen hex digits and the terminating zero fill the 17 bytes exactly.
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(draws()));
    const fs::path dir = base / (std::string(tag) + "-" + suffix);
    // Gives false when the directory already exists, which leads to another draw; other failures
    // throw at once.
    if (fs::create_directory(dir)) {
      // A new directory's mode depends on the process's umask; replacing it leaves access to the
      // owner alone.
      fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
      return dir.string();
    }
  }
  throw std::runtime_error("cannot make a temporary directory in " + base.string());
}
#endif

void RemoveTree(const std::string& path) {
  std::error_code ignored;
  // With an error code the removal reports failure there instead of throwing, which matters
  // because TempDir calls this from its destructor.
  fs::remove_all(path, ignored);
}

std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    // Keys are full paths, root included, so compare trees taken from the same root, such as
    // before and after a run.
    tree[e.path().string()] = e.is_regular_file() ? ReadFile(e.path().string()) : "";
  }
  return tree;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  // Binary mode keeps CR LF and 0x1A bytes as given on Windows. The parent directory must exist,
  // as opening a stream does not create it.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void AppendFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) throw std::runtime_error("cannot append to " + path);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> CrLfLines(std::string_view text, std::string* rest) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  // Only the pair ends a line; a lone CR or LF stays in the text. "a\r\nb" gives one line, "a",
  // and leaves "b" as the rest.
  for (std::size_t end; (end = text.find("\r\n", at)) != std::string_view::npos; at = end + 2) {
    lines.emplace_back(text.substr(at, end - at));
  }
  if (rest != nullptr) rest->assign(text.substr(at));
  return lines;
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  // The link itself is looked at, not its target, so a dangling symbolic link counts as existing.
  return fs::exists(fs::symlink_status(path, ignored));
}

}  // namespace qdl::testing
