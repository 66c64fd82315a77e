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
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/win32_console.h"
#include "platform/win32/win32_console_input.h"

namespace qdl::win32 {

// The files the operator names (platform/named_files.h), the platform's
// operations of that name; whether standard output is a console.
std::vector<std::string> ExpandViewArgument(const std::string& argument);
bool ReadViewFile(const std::string& path, std::string* bytes, std::string* why);
bool ReadViewInput(std::string* bytes, std::string* why);
int StartNamedFile(const std::string& path, std::unique_ptr<OsFile>* file);
bool StandardOutputIsConsole();

class Win32Platform final : public Platform {
 public:
  // argv is the process's own and outlives the platform. Reads
  // QDL_FIXED_TIME; a standard handle the process has not is NUL from
  // here on. input: the calls on the console's input mode (tests
  // give a fake; by default CONIN$'s).
  Win32Platform(int argc, char** argv, std::unique_ptr<ConsoleModeCalls> input = ConsoleInputCalls());

  int Open(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int OpenAppend(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int Create(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int Replace(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int ProbeReplace(std::string_view path, OpenMode mode) override;
  int Search(std::string_view pattern) override;
  // Windows takes the board's paths as they are.
  std::string LocalName(std::string_view path) override { return std::string(path); }
  bool DriveMapped(char) override { return true; }

  int ArgumentCount() override;
  std::string Argument(int index) override;
  std::string Environment(std::string_view name) override;
  std::string CurrentDirectory() override;
  bool FullPath(std::string_view path, std::string* full) override;
  std::int64_t FreeSpace() override;
  std::string ExecutablePath() override;
  LocalTime Now() override;
  ClockInstant Instant() override;
  void Pause(int milliseconds) override;
  // Also keeps Ctrl+C as a key from here on (win32_console_input.h).
  void IgnoreInterruptKeys() override;

  // Standard output is a console (the console API's cells, CellSurface)
  // or a pipe or a file, never a terminal that takes control sequences;
  // nothing stops the process and gives its console to another program
  // meanwhile, so there are no terminal signals either.
  bool OutputIsTerminal() override { return false; }
  bool TerminalSize(int*, int*) override { return false; }
  TerminalEvents* WatchTerminal(std::string_view, std::string_view) override { return nullptr; }
  // The console, whatever its size; its size is never changed.
  ConsoleSurface* CellSurface() override;
  // QuickEdit off (win32_console_input.h) until the platform goes.
  void TakeConsoleInput() override;
  int WriteOutput(std::string_view bytes) override;
  void WriteError(std::string_view bytes) override;
  // A console is the standard output someone watches.
  bool OutputIsWatched() override { return StandardOutputIsConsole(); }

  std::vector<std::string> ExpandViewArgument(const std::string& argument) override {
    return win32::ExpandViewArgument(argument);
  }
  bool ReadViewFile(const std::string& path, std::string* bytes, std::string* why) override {
    return win32::ReadViewFile(path, bytes, why);
  }
  bool ReadViewInput(std::string* bytes, std::string* why) override { return win32::ReadViewInput(bytes, why); }
  int StartNamedFile(const std::string& path, std::unique_ptr<OsFile>* file) override {
    return win32::StartNamedFile(path, file);
  }

 private:
  // Each standard handle the process was started without becomes NUL.
  static void OpenMissingStandardStreams();
  int OpenExisting(std::string_view path, OpenMode mode, bool append,
                   std::unique_ptr<OsFile>* file);

  // Destroyed last: the console's input mode goes back after its output.
  ConsoleInput input_;
  int argc_;
  char** argv_;
  bool fixed_time_ = false;
  LocalTime fixed_now_;
  bool console_asked_ = false;
  std::unique_ptr<Win32Console> console_;  // once output was found to be a console
};

}  // namespace qdl::win32
