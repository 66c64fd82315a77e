// The POSIX platform: the board's files through the path resolver and the
// share convention, the process, the clock and the standard streams.
//
// Cost of a file open (no per-record or per-file directory rescans): a
// name found with the case as written costs exactly one open, then one
// fstat (a directory is never read as a file) and the lock calls of the
// share convention (share_lock.h), one per run of adjacent bytes. A board
// whose names differ in case on disk costs the same once each directory's
// listing is read; listings are read once a run and again only when the
// directory's modification time moves (path_resolver.h, index_store.h).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/path_resolver.h"
#include "platform/posix/replace_batch.h"
#include "platform/posix/replacement.h"
#include "platform/terminal_events.h"

namespace qdl::posix {

// The local time, in the system's time zone, of a count of seconds since
// 1970 (UTC): what Now() reads, on every machine also after 2038.
LocalTime LocalTimeAt(std::int64_t seconds);

// The files the operator names (platform/named_files.h), the platform's
// operations of that name.
std::vector<std::string> ExpandViewArgument(const std::string& argument);
bool ReadViewFile(const std::string& path, std::string* bytes, std::string* why);
bool ReadViewInput(std::string* bytes, std::string* why);
int StartNamedFile(const std::string& path, std::unique_ptr<OsFile>* file);

class PosixPlatform final : public Platform {
 public:
  // argv is the process's own and outlives the platform. Reads
  // QDL_FIXED_TIME and installs the signal handlers (restore_signal.h).
  PosixPlatform(int argc, char** argv);

  int Open(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int OpenAppend(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int Create(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int Replace(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int ProbeReplace(std::string_view path, OpenMode mode) override;
  // The batch of replacements (replace_batch.h) committed, and every file
  // system written to synced.
  int FinishReplacements(std::string* failed) override;
  int Search(std::string_view pattern) override;
  std::string LocalName(std::string_view path) override { return resolver_.LocalName(path); }
  bool DriveMapped(char letter) override { return resolver_.drives().Root(letter) != nullptr; }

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
  void IgnoreInterruptKeys() override;

  // Standard output a terminal (isatty), its size (TIOCGWINSZ). Watched,
  // it hears of stops (SIGTSTP, SIGCONT) and resizes (SIGWINCH), and the
  // ending signals leave it usable (restore_signal.h).
  bool OutputIsTerminal() override;
  bool TerminalSize(int* columns, int* rows) override;
  TerminalEvents* WatchTerminal(std::string_view restore_head, std::string_view restore_tail) override;
  ConsoleSurface* CellSurface() override { return nullptr; }
  void TakeConsoleInput() override {}
  // Once the terminal is watched, a write holds back the signals that
  // write to it (TerminalWriteGuard).
  int WriteOutput(std::string_view bytes) override;
  void WriteError(std::string_view bytes) override;
  // A terminal is the only standard output someone watches.
  bool OutputIsWatched() override { return OutputIsTerminal(); }

  std::vector<std::string> ExpandViewArgument(const std::string& argument) override {
    return posix::ExpandViewArgument(argument);
  }
  bool ReadViewFile(const std::string& path, std::string* bytes, std::string* why) override {
    return posix::ReadViewFile(path, bytes, why);
  }
  bool ReadViewInput(std::string* bytes, std::string* why) override { return posix::ReadViewInput(bytes, why); }
  int StartNamedFile(const std::string& path, std::unique_ptr<OsFile>* file) override {
    return posix::StartNamedFile(path, file);
  }

 private:
  int OpenExisting(std::string_view path, OpenMode mode, bool append,
                   std::unique_ptr<OsFile>* file);
  // The checks every new descriptor passes: not a directory, the share
  // convention; fd is closed when they fail.
  int Admit(int fd, OpenMode mode, bool can_lock);
  // The file in path's place, opened and checked as a replacement opens
  // it (its share locks taken), into *target; where there is none, the
  // name a new file takes. Replace and ProbeReplace both start here.
  int OpenReplaced(std::string_view path, OpenMode mode, ReplaceTarget* target);

  int argc_;
  char** argv_;
  bool fixed_time_ = false;
  LocalTime fixed_now_;
  mode_t umask_ = 022;
  uid_t euid_ = 0;
  gid_t egid_ = 0;
  PathResolver resolver_;
  ReplaceMemory replace_memory_;
  // The replacements waiting for their barrier; destroyed (put in place)
  // with the platform, however the run ends.
  ReplaceBatch replace_batch_{BatchLimit()};
  // The terminal's signals, once it is watched.
  std::unique_ptr<TerminalEvents> terminal_;
};

}  // namespace qdl::posix
