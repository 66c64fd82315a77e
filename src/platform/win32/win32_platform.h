// The Win32 platform: the board's files with real share modes, the
// process, the clock and the standard streams, the console among them.
//
// Paths are Windows' own: drive letters, "\" or "/", names matched without
// regard to case by the file system; the QDL_DRIVE_* mapping of the POSIX
// backend has no part here. Every text the platform hands over or takes
// (paths, the environment, the directories) is code page 437, the board's,
// and reaches Windows through the wide calls (win32_open.h). Error codes
// are GetLastError's (win32_error.h).
#pragma once

#include <memory>

#include "platform/platform.h"
#include "platform/win32/win32_console.h"

namespace qdl::win32 {

class Win32Platform final : public Platform {
 public:
  // argv is the process's own and outlives the platform. Reads
  // QDL_FIXED_TIME.
  Win32Platform(int argc, char** argv);

  int Open(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int OpenAppend(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int Create(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int Replace(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int Search(std::string_view pattern) override;

  int ArgumentCount() override;
  std::string Argument(int index) override;
  std::string Environment(std::string_view name) override;
  std::string CurrentDirectory() override;
  bool FullPath(std::string_view path, std::string* full) override;
  std::int64_t FreeSpace() override;
  std::string ExecutablePath() override;
  LocalTime Now() override;
  void Pause(int milliseconds) override;
  void IgnoreInterruptKeys() override;

  ConsoleShape QueryConsole() override;
  int WriteOutput(std::string_view bytes) override;
  void WriteError(std::string_view bytes) override;
  void SetRestoreRow(int row) override;
  // Always false: nothing stops the process and gives its console to
  // another program meanwhile.
  bool ScreenLost() override { return false; }

 private:
  int OpenExisting(std::string_view path, OpenMode mode, bool append,
                   std::unique_ptr<OsFile>* file);

  int argc_;
  char** argv_;
  bool fixed_time_ = false;
  LocalTime fixed_now_;
  std::unique_ptr<Win32Console> console_;  // once output was found to be a console
};

}  // namespace qdl::win32
