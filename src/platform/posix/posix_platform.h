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

#include <memory>
#include <string>

#include "platform/console_sink.h"
#include "platform/platform.h"
#include "platform/posix/path_resolver.h"
#include "platform/posix/replacement.h"
#include "platform/terminal_sink.h"

namespace qdl::posix {

class PosixPlatform final : public Platform {
 public:
  // argv is the process's own and outlives the platform. Reads
  // QDL_FIXED_TIME and installs the signal handlers (restore_signal.h).
  PosixPlatform(int argc, char** argv);

  int Open(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int OpenAppend(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int Create(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int Replace(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override;
  int Search(std::string_view pattern) override;
  std::string LocalName(std::string_view path) override { return resolver_.LocalName(path); }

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

  // A pipe or a file: plain lines. A terminal whose TERM is dumb, empty or
  // unset takes no control sequences: plain lines, the status line blanked
  // with spaces. Any other terminal: the screen (plain lines while it is
  // smaller than 80 by 25), following its stops and resizes.
  ConsoleSink& ConsoleOutput() override;
  ConsoleSurface* CellSurface() override { return nullptr; }
  int WriteOutput(std::string_view bytes) override;
  void WriteError(std::string_view bytes) override;

 private:
  int OpenExisting(std::string_view path, OpenMode mode, bool append,
                   std::unique_ptr<OsFile>* file);
  // The checks every new descriptor passes: not a directory, the share
  // convention; fd is closed when they fail.
  int Admit(int fd, OpenMode mode, bool can_lock);

  int argc_;
  char** argv_;
  bool fixed_time_ = false;
  LocalTime fixed_now_;
  mode_t umask_ = 022;
  uid_t euid_ = 0;
  gid_t egid_ = 0;
  PathResolver resolver_;
  ReplaceMemory replace_memory_;
  // The console's output, once asked for; the terminal's signals when it
  // is one that takes control sequences (its writes hold them back).
  std::unique_ptr<TerminalEvents> terminal_;
  std::unique_ptr<ConsoleSink> console_;
};

}  // namespace qdl::posix
