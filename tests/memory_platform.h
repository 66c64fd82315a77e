// A platform with no operating system behind it, for unit tests and the
// fuzz targets: a file system held in memory.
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
#include <vector>

#include "platform/errors.h"
#include "platform/platform.h"

namespace qdl::testing {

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
  int Create(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int Replace(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int ProbeReplace(std::string_view, OpenMode) override { return kWriteProtect; }
  // Exact names only: a wildcard matches nothing.
  int Search(std::string_view pattern) override;
  std::string LocalName(std::string_view path) override { return std::string(path); }
  bool DriveMapped(char) override { return true; }

  int ArgumentCount() override { return 0; }
  std::string Argument(int) override { return {}; }
  std::string Environment(std::string_view) override { return {}; }
  std::string CurrentDirectory() override { return "C:\\QDL"; }
  bool FullPath(std::string_view path, std::string* full) override;
  std::int64_t FreeSpace() override { return 1 << 30; }
  std::string ExecutablePath() override { return "C:\\QDL\\QDLBANR.EXE"; }
  LocalTime Now() override { return LocalTime{2011, 3, 5, 7, 8, 9}; }
  void Pause(int) override {}
  void IgnoreInterruptKeys() override {}
  bool OutputIsTerminal() override { return false; }
  bool TerminalSize(int*, int*) override { return false; }
  TerminalEvents* WatchTerminal(std::string_view, std::string_view) override { return nullptr; }
  ConsoleSurface* CellSurface() override { return nullptr; }
  void TakeConsoleInput() override {}
  int WriteOutput(std::string_view) override { return kOk; }
  void WriteError(std::string_view) override {}
  bool OutputIsWatched() override { return false; }
  // The files named on a command line are the ones held, read only;
  // standard input is empty.
  std::vector<std::string> ExpandViewArgument(const std::string& argument) override { return {argument}; }
  bool ReadViewFile(const std::string& path, std::string* bytes, std::string* why) override;
  bool ReadViewInput(std::string* bytes, std::string*) override {
    bytes->clear();
    return true;
  }
  int StartNamedFile(const std::string&, std::unique_ptr<OsFile>* file) override {
    file->reset();
    return kWriteProtect;
  }

 private:
  std::map<std::string, std::string> files_;  // by upper-case path
};

}  // namespace qdl::testing
