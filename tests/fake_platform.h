// A platform for tests: arguments, environment, clock, free space, pauses,
// what standard output is and the output streams are the test's own; files
// go to the target platform (normally the system's, on a temporary
// directory).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/terminal_events.h"

namespace qdl {

class FakePlatform : public PlatformWrapper {
 public:
  explicit FakePlatform(Platform* files = nullptr) : PlatformWrapper(files) {}

  int ArgumentCount() override { return static_cast<int>(arguments.size()); }
  std::string Argument(int index) override;
  std::string Environment(std::string_view name) override;
  std::string CurrentDirectory() override;
  std::int64_t FreeSpace() override { return free_space; }
  std::string ExecutablePath() override { return executable; }
  LocalTime Now() override { return now; }
  // now, as UTC.
  ClockInstant Instant() override { return Platform::Instant(); }
  void Pause(int milliseconds) override;
  void IgnoreInterruptKeys() override { interrupts_ignored = true; }
  bool OutputIsTerminal() override { return terminal_output; }
  bool TerminalSize(int* columns, int* rows) override;
  TerminalEvents* WatchTerminal(std::string_view restore_head, std::string_view restore_tail) override;
  ConsoleSurface* CellSurface() override { return cell_surface; }
  void TakeConsoleInput() override { console_input_taken = true; }
  int WriteOutput(std::string_view bytes) override;
  // Files opened to append report their writes into events.
  int OpenAppend(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  void WriteError(std::string_view bytes) override { error.append(bytes); }
  std::string LocalName(std::string_view path) override;
  bool DriveMapped(char letter) override;

  std::vector<std::string> arguments;        // 1 to N
  std::vector<std::string> environment;      // "NAME=value", in stored order
  std::string current_directory;             // empty: the target's
  std::int64_t free_space = 1 << 30;
  std::string executable = "/usr/local/bin/qdlbanr";
  // What board paths stand for on this machine; the others are the
  // target's (the path itself without one).
  std::map<std::string, std::string, std::less<>> local_names;
  // The board's drives that stand for no directory here (upper case); the
  // others are the target's (mapped without one).
  std::string unmapped_drives;
  LocalTime now{2011, 3, 5, 7, 8, 9};
  int paused_ms = 0;
  bool interrupts_ignored = false;
  // What standard output is: a pipe or a file unless a test says
  // otherwise. A terminal's size (0 by 0: it does not say) and signals
  // (watched: given to the console, with the restore bytes).
  bool terminal_output = false;
  int terminal_columns = 0;
  int terminal_rows = 0;
  TerminalEvents* terminal_events = nullptr;
  bool terminal_watched = false;
  std::string restore_bytes;  // head, "<row>", tail
  ConsoleSurface* cell_surface = nullptr;
  bool console_input_taken = false;
  std::string output;
  std::string error;
  int output_error = 0;  // when nonzero, WriteOutput fails with it
  int writes = 0;        // calls of WriteOutput
  // Called at every pause, after the time is counted.
  std::function<void()> on_pause;
  // "out:" and "log:" entries in the order the bytes were written.
  std::vector<std::string> events;
};

// A terminal's signals as a test makes them: the restore row it was
// given, a stop and continue, a resize.
class FakeTerminal : public TerminalEvents {
 public:
  void SetRestoreRow(int row) override { restore_row = row; }
  bool ScreenLost() override {
    const bool lost = screen_lost;
    screen_lost = false;
    return lost;
  }
  bool Resized(int* columns, int* rows) override {
    if (!resized) return false;
    resized = false;
    *columns = new_columns;
    *rows = new_rows;
    return true;
  }
  // The terminal becomes columns by rows; the sink hears of it once.
  void Resize(int columns, int rows) {
    resized = true;
    new_columns = columns;
    new_rows = rows;
  }

  int restore_row = 0;
  bool screen_lost = false;  // reported once by ScreenLost()
  bool resized = false;      // reported once by Resized()
  int new_columns = 0;
  int new_rows = 0;
};

// Installs a platform for the life of a scope, the previous one after.
class ScopedPlatform {
 public:
  explicit ScopedPlatform(Platform* platform) : previous_(SetPlatform(platform)) {}
  ~ScopedPlatform() { SetPlatform(previous_); }
  ScopedPlatform(const ScopedPlatform&) = delete;
  ScopedPlatform& operator=(const ScopedPlatform&) = delete;

 private:
  Platform* previous_;
};

}  // namespace qdl
