// A platform with no operating system behind it, for the fuzz targets.
//
// Files are byte strings held in memory and served for reading only;
// nothing can be created or written. The rest of the platform gives fixed
// answers, so that a run over one input depends on that input alone.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace qdl::fuzz {

class MemoryPlatform final : public Platform {
 public:
  // Serves bytes under the path, matched with a to z in either case.
  void AddFile(std::string_view path, std::string_view bytes);
  void Clear() { files_.clear(); }

  // At most this many bytes per read, 0 for no limit: a read may always
  // return less than it was asked for, and the readers must not care.
  std::size_t read_limit = 0;

  int Open(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int OpenAppend(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int Create(std::string_view path, OpenMode mode, CreateKind kind,
             std::unique_ptr<OsFile>* file) override;
  int Replace(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  // Exact names only: a wildcard matches nothing.
  int Search(std::string_view pattern) override;

  int ArgumentCount() override { return 0; }
  Text Argument(int) override { return Text(); }
  Text Environment(std::string_view) override { return Text(); }
  Text CurrentDirectory() override { return Text("C:\\QDL"); }
  bool FullPath(std::string_view path, Text* full) override;
  std::int64_t FreeSpace() override { return 1 << 30; }
  Text ExecutablePath() override { return Text("C:\\QDL\\QDLBANR.EXE"); }
  LocalTime Now() override { return LocalTime{2011, 3, 5, 7, 8, 9}; }
  void Pause(int) override {}
  void IgnoreInterruptKeys() override {}
  ConsoleShape QueryConsole() override { return ConsoleShape{}; }
  int WriteOutput(std::string_view) override { return 0; }
  void WriteError(std::string_view) override {}
  void SetRestoreRow(int) override {}

 private:
  std::map<std::string, std::string> files_;  // by upper-case path
};

// The one memory platform of the process, installed as Os() on first use.
MemoryPlatform& InstalledMemoryPlatform();

}  // namespace qdl::fuzz
