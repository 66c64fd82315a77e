// A platform for tests: arguments, environment, clock, free space, pauses
// and the output streams are the test's own; files go to the target
// platform (normally the system's, on a temporary directory).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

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
  void Pause(int milliseconds) override;
  void IgnoreInterruptKeys() override { interrupts_ignored = true; }
  ConsoleShape QueryConsole() override { return shape; }
  int WriteOutput(std::string_view bytes) override;
  // Files opened to append report their writes into events.
  int OpenAppend(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  void WriteError(std::string_view bytes) override { error.append(bytes); }
  std::string LocalName(std::string_view path) override;
  void SetRestoreRow(int row) override { restore_row = row; }
  bool ScreenLost() override {
    const bool lost = screen_lost;
    screen_lost = false;
    return lost;
  }

  std::vector<std::string> arguments;        // 1 to N
  std::vector<std::string> environment;      // "NAME=value", in stored order
  std::string current_directory;             // empty: the target's
  std::int64_t free_space = 1 << 30;
  std::string executable = "/usr/local/bin/qdlbanr";
  // What board paths stand for on this machine; the others are the
  // target's (the path itself without one).
  std::map<std::string, std::string, std::less<>> local_names;
  LocalTime now{2011, 3, 5, 7, 8, 9};
  int paused_ms = 0;
  bool interrupts_ignored = false;
  ConsoleShape shape{false, 80, 25};
  std::string output;
  std::string error;
  int output_error = 0;  // when nonzero, WriteOutput fails with it
  int restore_row = 0;
  bool screen_lost = false;  // reported once by ScreenLost()
  // Called at every pause, after the time is counted.
  std::function<void()> on_pause;
  // "out:" and "log:" entries in the order the bytes were written.
  std::vector<std::string> events;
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
