// Builds boards on disk for the tests, the demo and the benchmark: the
// system directory with its configuration, constants, area lists, messages
// and colour scheme, and the file base with each area's file header file.
//
// Records are written at their offsets here, independently of the
// program's decoders, so that a decoder reading the wrong offset fails.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qdl::testing {

struct FileEntry {
  std::string name = "FILE.ZIP";
  std::int32_t size = 1024;
  std::uint16_t downloads = 0;
  bool offline = false;
  std::string uploader = "Uploader";
  std::string alias = "Alias";
};

struct AreaEntry {
  std::string name;  // empty: no area defined in the record
  std::uint16_t list_security = 10;
  std::uint16_t download_security = 20;
  std::uint8_t age_check = 0;
  std::uint8_t path_flags = 0;
  // No value: the area has no file header file.
  std::optional<std::vector<FileEntry>> files = std::vector<FileEntry>{};
  std::optional<std::string> message;  // the message file's whole bytes
};

struct BoardPlan {
  std::string system_name = "The Test Board";
  std::uint8_t use_alias_names = 0;
  // As the configuration stores them; empty: <root>/FILES\ and
  // <root>/LOGS/QDL*N.LOG.
  std::string file_base;
  std::string log_path;
  std::vector<AreaEntry> areas;  // area 1 first
  std::optional<std::string> colour_scheme;  // QDLBANR.CTL's bytes
  // Directory and file names on disk in lower case; the configuration
  // still names them in upper case.
  bool lower_case = false;
  bool make_area_directories = true;
  // When set, the files of area n (from 1) are asked of it as the area is
  // written, in place of its entry's files (which must still hold a value
  // for the area to have a file header file): a board too large to be
  // held in memory at once.
  std::function<std::vector<FileEntry>(int area)> area_files;
};

struct Board {
  std::string root;
  std::string system_dir;  // on disk, ends with '/'
  std::string files_dir;   // on disk, ends with '/'
  std::string logs_dir;    // on disk, ends with '/'
  bool lower_case = false;

  // The on-disk path of a name in the system directory or an area's
  // directory, in the case the board was written with.
  std::string SystemFile(std::string_view name) const;
  std::string AreaFile(int area, std::string_view name) const;
  std::string BannerPath(int area) const;
  std::string HeaderPath(int area) const;
  std::string LogPath(int node) const;
};

// Record bytes at their documented offsets.
std::string AreaRecordBytes(std::string_view name, std::uint16_t list_security,
                            int length_byte = -1);
std::string AreaPathRecordBytes(std::uint16_t download_security, std::uint8_t age_check,
                                std::uint8_t path_flags);
std::string FileHeaderBytes(const FileEntry& file);
std::string SystemConfigBytes(std::string_view file_base, std::string_view log_path);
std::string SystemConstantsBytes(std::string_view system_name, std::uint8_t use_alias_names);

// Writes the board under root (created if missing).
Board WriteBoard(const std::string& root, const BoardPlan& plan);

// Small file helpers.
//
// A new directory "<tag>-<random>" in the system's temporary directory,
// for the caller alone; RemoveTree takes it away with all it holds.
std::string MakeTempDir(std::string_view tag = "qdl");
void RemoveTree(const std::string& path);

// The same for the life of a scope.
class TempDir {
 public:
  explicit TempDir(std::string_view tag = "qdl") : path_(MakeTempDir(tag)) {}
  ~TempDir() { RemoveTree(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view relative) const { return path_ + "/" + std::string(relative); }

 private:
  std::string path_;
};

// The lines of a text written with CR LF line ends (banners, logs), without
// their ends. What follows the last CR LF goes to *rest when given.
std::vector<std::string> CrLfLines(std::string_view text, std::string* rest = nullptr);

// Every entry under root with its bytes (directories with none).
std::map<std::string, std::string> Tree(const std::string& root);

void WriteFile(const std::string& path, std::string_view bytes);
void AppendFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
std::string Lower(std::string_view s);
std::string Upper(std::string_view s);  // a to z only, as the program upper-cases
// A path as the system's full-path expansion writes it: on Windows every
// "/" becomes "\"; elsewhere the path as it is.
std::string FullPathForm(std::string_view path);
std::string ZeroPad5(int n);

}  // namespace qdl::testing
