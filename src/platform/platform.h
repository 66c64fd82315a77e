// The one interface through which the program reaches its operating system.
//
// Everything the program needs of the OS (files, the directory search, the
// environment, the clock, the pause, the standard streams and what they
// are, the interrupt keys, and the files the operator names on a command
// line: the viewer's, a page, a document) is a virtual operation of Platform,
// implemented by the backend the build chooses: posix/ or win32/. The
// platform answers what standard output is (a terminal and its size, a
// console that takes cells) and writes the bytes it is given; how the
// console is shown there is the console's choice (console/). Tests install
// a wrapper that fixes the clock or fails any operation, or a platform of
// their own.
// The platform speaks std::string; where the board's rules cut a text to
// 255 bytes, the caller does.
//
// Every operation that can fail returns an error code on the DOS and
// Windows numbering (errors.h); 0 is success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qdl {

class ConsoleSurface;
class TerminalEvents;

// The byte every file is opened with. Bits 0 and 1: the access (0 read,
// 1 write, 2 read and write). Bits 4 to 6: what other programs may do
// meanwhile (0x00 or 0x10 nothing, 0x20 read, 0x30 write, 0x40 both).
using OpenMode = std::uint8_t;

// How the program opens the board's files: reading, or writing, while
// every other program may go on reading and writing them.
inline constexpr OpenMode kReadShared = 0x40;
inline constexpr OpenMode kWriteShared = 0x41;

enum class Access { kRead, kWrite, kReadWrite };
Access AccessOf(OpenMode mode);
bool DeniesRead(OpenMode mode);
bool DeniesWrite(OpenMode mode);

struct LocalTime {
  int Year = 0;
  int Month = 0;  // 1 to 12
  int Day = 0;    // 1 to 31
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  bool operator==(const LocalTime&) const = default;
};

// A reading of the clock that says where it stands in the world: the local
// time, how far it is ahead of UTC, and the instant itself.
struct ClockInstant {
  LocalTime Local;
  int OffsetMinutes = 0;        // local time less UTC (+60 in Paris in winter)
  std::int64_t UnixSeconds = 0;  // since 1970-01-01 00:00:00 UTC
  int Nanoseconds = 0;          // 0 to 999,999,999, within the second
};

// Seconds since 1970 of a local time read as if it were UTC (the days of
// the civil calendar, proleptic Gregorian).
std::int64_t CivilSeconds(const LocalTime& t);

// A reading of the system's clock as the program keeps it: a leap second
// (60) counts as the 59th.
inline LocalTime ClockReading(int year, int month, int day, int hour, int minute, int second) {
  return LocalTime{year, month, day, hour, minute, second > 59 ? 59 : second};
}

// An open file. Destroying it closes it without a report; Close() reports.
class OsFile {
 public:
  virtual ~OsFile() = default;
  // Reads up to n bytes at the position; *got is 0 at the end of the file.
  virtual int Read(void* buffer, std::size_t n, std::size_t* got) = 0;
  // Writes n bytes at the position (at the end for a file opened to
  // append); *put tells how many were stored.
  virtual int Write(const void* buffer, std::size_t n, std::size_t* put) = 0;
  virtual int Seek(std::uint64_t position) = 0;
  virtual int SeekEnd(std::uint64_t* position) = 0;
  virtual int Size(std::uint64_t* size) = 0;
  // Cuts the file to size bytes (an append that failed part way is taken
  // back, so that the log never holds half a line).
  virtual int Truncate(std::uint64_t size) = 0;
  virtual int Close() = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Files. Paths are the board's: "\" or "/" separate components, a
  // leading "X:" names a drive, names match without regard to case. A
  // path holding a NUL byte names no file: every operation on it fails
  // with 123 (invalid name).
  virtual int Open(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) = 0;
  // As Open, positioned at the end, every write landing at the end.
  virtual int OpenAppend(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) = 0;
  // Creates a new file. An existing entry of the name is success with
  // *file left empty (another program made it first) and is left alone;
  // so is a new file that another program opened at once with a share
  // mode that excludes this open.
  virtual int Create(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) = 0;
  // Replaces the file at path whole. The existing file, when there is one,
  // is opened first with mode's sharing and refused as Open refuses it (a
  // sharing conflict when another program's share mode excludes this
  // one); the returned file takes the new content, and its Close() puts it
  // in path's place in one step, with the old file's permissions. Until
  // then the old file is untouched, and readers only ever see the old file
  // or the new one, whole. A file destroyed without Close() leaves path as
  // it was and nothing behind. A link or other special entry in path's
  // place is replaced, never written through. 3 when the directory does
  // not exist.
  virtual int Replace(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) = 0;
  // Whether Replace would start at path, asked without making or writing
  // anything (a preview): the existing file is opened and refused as
  // Replace opens it, then closed; where none is there, whether the
  // directory takes a new file. 0, or the code Replace would give.
  virtual int ProbeReplace(std::string_view path, OpenMode mode) = 0;
  // Every file that Replace gave and that was closed is in its place and,
  // with what else was written, on the disk, so that a power cut from
  // now on leaves it whole. A platform may hold closed replacements back
  // (each still whole under a name of its own, the old file still held
  // and in place) to put many on the disk with one barrier: it puts them
  // in place here at the latest. 0, or the code of the first failure,
  // *failed then naming the file concerned (as this system names it), or
  // empty.
  virtual int FinishReplacements(std::string* failed) {
    failed->clear();
    return 0;
  }
  // The directory search for a name (wildcards * and ? in its last
  // component), every kind of entry counting: 0 found, 2 no such entry in
  // an existing directory, 3 a directory on the way does not exist.
  virtual int Search(std::string_view pattern) = 0;
  // The file a board path stands for on this machine, as the system names
  // it, for the operator to look at: where the backend maps the board's
  // paths (drives, separators, names found without regard to case), the
  // file found, or the name that a new file or the path's missing part
  // would have; the path itself where the system takes the board's paths
  // as they are.
  virtual std::string LocalName(std::string_view path) = 0;
  // Whether the board's drive letter (a to z, either case) stands for a
  // directory here: where the backend maps the board's drives to
  // directories (QDL_DRIVE_<X> on POSIX), whether that one is mapped; true
  // where the system has drive letters of its own.
  virtual bool DriveMapped(char letter) = 0;

  // The process.
  virtual int ArgumentCount() = 0;
  virtual std::string Argument(int index) = 0;  // 1 to ArgumentCount()
  // The first variable whose name matches, a to z without regard to case;
  // empty when there is none.
  virtual std::string Environment(std::string_view name) = 0;
  virtual std::string CurrentDirectory() = 0;
  // Full-path expansion; false when it fails.
  virtual bool FullPath(std::string_view path, std::string* full) = 0;
  // Bytes free to the user on the current directory's drive, capped at the
  // largest 32-bit signed value; -1 when the query fails.
  virtual std::int64_t FreeSpace() = 0;
  virtual std::string ExecutablePath() = 0;
  virtual LocalTime Now() = 0;
  // The same reading with its offset and instant; without a zone of its
  // own (a test's platform), Now() taken as UTC.
  virtual ClockInstant Instant() {
    ClockInstant at;
    at.Local = Now();
    at.UnixSeconds = CivilSeconds(at.Local);
    return at;
  }
  virtual void Pause(int milliseconds) = 0;
  virtual void IgnoreInterruptKeys() = 0;

  // Streams, and what standard output is.
  // Standard output is a terminal that takes its text and control
  // sequences as one stream of bytes (a POSIX terminal); a Windows console
  // is none, it takes cells (CellSurface).
  virtual bool OutputIsTerminal() = 0;
  // That terminal's size; false when it does not say.
  virtual bool TerminalSize(int* columns, int* rows) = 0;
  // The terminal's signals from now on, as events owned by the platform
  // (terminal_events.h): a stop and continue, a resize. While a restore
  // row is set, a signal that ends or stops the process first leaves the
  // terminal usable: it writes restore_head, the row in decimal and
  // restore_tail (at most 24 and 8 bytes) to standard output, which
  // holds such signals back meanwhile, so that the bytes never land inside
  // the program's own. Null where the system has no such signals.
  virtual TerminalEvents* WatchTerminal(std::string_view restore_head,
                                        std::string_view restore_tail) = 0;
  // The console that takes cells itself which standard output is (a
  // Windows console), whatever its size; null on other systems and when
  // output is not one.
  virtual ConsoleSurface* CellSurface() = 0;
  // The run takes the console's input for itself, until the platform
  // goes: on Windows QuickEdit is off, so that a click in the window
  // cannot hold the run's output (win32/win32_console_input.h). Nothing
  // elsewhere.
  virtual void TakeConsoleInput() = 0;
  virtual int WriteOutput(std::string_view bytes) = 0;
  virtual void WriteError(std::string_view bytes) = 0;
  // Whether standard output is a terminal or a console (someone watches
  // it), not a pipe or a file: the viewer's colours follow it.
  virtual bool OutputIsWatched() = 0;

  // The files the operator names, paths of this system as given, not the
  // board's (named_files.h says how each one behaves).
  virtual std::vector<std::string> ExpandViewArgument(const std::string& argument) = 0;
  virtual bool ReadViewFile(const std::string& path, std::string* bytes, std::string* why) = 0;
  virtual bool ReadViewInput(std::string* bytes, std::string* why) = 0;
  virtual int StartNamedFile(const std::string& path, std::unique_ptr<OsFile>* file) = 0;
};

// The platform in use. Set once at start-up by the entry point (or by a
// test fixture); read by everything else.
Platform& Os();
// Installs a platform and returns the previous one (nullptr at first).
Platform* SetPlatform(Platform* platform);

// Forwards every operation to another platform; tests derive from it and
// override what they fake.
class PlatformWrapper : public Platform {
 public:
  explicit PlatformWrapper(Platform* target) : target_(target) {}
  Platform* target() const { return target_; }

  int Open(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override {
    return target_->Open(path, mode, file);
  }
  int OpenAppend(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override {
    return target_->OpenAppend(path, mode, file);
  }
  int Create(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override {
    return target_->Create(path, mode, file);
  }
  int Replace(std::string_view path, OpenMode mode, std::unique_ptr<OsFile>* file) override {
    return target_->Replace(path, mode, file);
  }
  int ProbeReplace(std::string_view path, OpenMode mode) override {
    return target_->ProbeReplace(path, mode);
  }
  int FinishReplacements(std::string* failed) override { return target_->FinishReplacements(failed); }
  int Search(std::string_view pattern) override { return target_->Search(pattern); }
  std::string LocalName(std::string_view path) override { return target_->LocalName(path); }
  bool DriveMapped(char letter) override { return target_->DriveMapped(letter); }
  int ArgumentCount() override { return target_->ArgumentCount(); }
  std::string Argument(int index) override { return target_->Argument(index); }
  std::string Environment(std::string_view name) override { return target_->Environment(name); }
  std::string CurrentDirectory() override { return target_->CurrentDirectory(); }
  bool FullPath(std::string_view path, std::string* full) override {
    return target_->FullPath(path, full);
  }
  std::int64_t FreeSpace() override { return target_->FreeSpace(); }
  std::string ExecutablePath() override { return target_->ExecutablePath(); }
  LocalTime Now() override { return target_->Now(); }
  ClockInstant Instant() override { return target_->Instant(); }
  void Pause(int milliseconds) override { target_->Pause(milliseconds); }
  void IgnoreInterruptKeys() override { target_->IgnoreInterruptKeys(); }
  bool OutputIsTerminal() override { return target_->OutputIsTerminal(); }
  bool TerminalSize(int* columns, int* rows) override { return target_->TerminalSize(columns, rows); }
  TerminalEvents* WatchTerminal(std::string_view restore_head, std::string_view restore_tail) override {
    return target_->WatchTerminal(restore_head, restore_tail);
  }
  ConsoleSurface* CellSurface() override { return target_->CellSurface(); }
  void TakeConsoleInput() override { target_->TakeConsoleInput(); }
  int WriteOutput(std::string_view bytes) override { return target_->WriteOutput(bytes); }
  void WriteError(std::string_view bytes) override { target_->WriteError(bytes); }
  bool OutputIsWatched() override { return target_->OutputIsWatched(); }
  std::vector<std::string> ExpandViewArgument(const std::string& argument) override {
    return target_->ExpandViewArgument(argument);
  }
  bool ReadViewFile(const std::string& path, std::string* bytes, std::string* why) override {
    return target_->ReadViewFile(path, bytes, why);
  }
  bool ReadViewInput(std::string* bytes, std::string* why) override { return target_->ReadViewInput(bytes, why); }
  int StartNamedFile(const std::string& path, std::unique_ptr<OsFile>* file) override {
    return target_->StartNamedFile(path, file);
  }

 private:
  Platform* target_;
};

}  // namespace qdl
