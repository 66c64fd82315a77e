// Files that the operator names on a command line (the viewer's files,
// its pictures, a preview's page, the run's figures): paths of this system
// as given, not the board's (no drive letters, no search without regard to
// case, no share convention). The backend's Platform does each operation
// (Os().StartNamedFile(...)); this says how each behaves, which every
// backend keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace qdl {

// Display files are small; a larger one is refused rather than read.
inline constexpr std::size_t kViewFileLimit = std::size_t{16} << 20;

// The files one argument of the viewer names. Where no shell expands
// wildcards for the program (Windows), "*" and "?" in any component of the
// argument are expanded here (FILES\AREA*\FL*.ASC): the files that match,
// in the order of their names (a to z without regard to case), a
// directory's before the next directory's; hidden files and directories
// left out, and directories where a file is named, as cmd's FOR leaves
// them. An argument that matches no file stays as it is, to be refused as
// missing. Elsewhere the shell has expanded them: the argument as it is.
//   Platform::ExpandViewArgument(argument)

// Reads the whole of a regular file or a character device, at most
// kViewFileLimit bytes. Never waits for a writer: a FIFO or a socket is
// refused without being read, and so is a directory. On failure *why says
// in a few words what stood in the way ("is a directory").
//   Platform::ReadViewFile(path, bytes, why)

// The same for standard input, read to its end whatever it is (a pipe
// too, which is what it is for).
//   Platform::ReadViewInput(bytes, why)

// The name of standard output as an output's name, as GNU tools take it.
inline constexpr std::string_view kStandardOutputName = "-";

// The file the operator names for an output (a page, a picture). Never
// replaces what is not a regular file:
// - "-", and on Linux a name that stands for one of the descriptors the
//   program was started with (/dev/stdout, /dev/stderr, /dev/fd/N,
//   /proc/self/fd/N): written into that descriptor as it stands (where
//   it was opened to append, appended to), never replaced; closing it
//   closes only the program's own copy.
// - A regular file, or nothing, at path: the new file is written beside
//   it (on Linux under a hidden name, locked as a banner's is) as its
//   bytes come, and Close() puts it in path's place whole. Until then path
//   is as it was; destroyed without Close() the new file leaves nothing
//   behind (on Linux nor when the process is ended by SIGTERM or SIGHUP).
//   It is the running user's own file with the mode the umask gives (a
//   file of the user's own keeps its permission bits); another user's
//   file in a sticky directory is refused.
// - A device (on Windows also a device's name: NUL, CON, COM1, with or
//   without an extension) or a FIFO is written into as any program's
//   output is: it stays what it is, and a FIFO waits for its reader.
// - A link is followed where the log's rule lets it (nobody else may
//   write its directory, or the link is the running user's, root's or
//   the directory owner's), and refused elsewhere: every link on the
//   way, those that stand for the path's directories among them.
// - A directory, a socket or a block device is refused (access denied).
// 0, or the code of the failure (errors.h).
//   Platform::StartNamedFile(path, file)

// What an output gets when the process is ended by a signal that the
// program handles (on Linux SIGTERM and SIGHUP, SIGINT and SIGQUIT while
// they end the run) before Close(): after the bytes written to it so far,
// pending_size bytes at pending, then end_size bytes that the writer put
// into its end buffer; then the output takes its name's place as Close()
// would have it. The writer runs in the signal handler, given the signal
// and the nanoseconds since FinishOnSignal: it must be async-signal-safe
// (no allocation, no lock, no stdio).
struct SignalEnding {
  const char* pending = nullptr;
  std::size_t pending_size = 0;
  std::size_t end_size = 0;
};
using SignalEndingWriter = SignalEnding (*)(int signal, std::int64_t elapsed_ns, char* end, std::size_t room);
// The room of the end buffer.
inline constexpr std::size_t kSignalEndingRoom = 8192;
// Arms an output that Platform::StartNamedFile started (at most four at a time);
// nothing where the system has no such signals.
void FinishOnSignal(OsFile* file, SignalEndingWriter writer);
// Holds back the signals that FinishOnSignal's outputs are finished at,
// for as long as it lives (while the text their writer gives changes).
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  unsigned char saved_[256];  // the system's signal mask, as it was
};

// The signal's name, "SIGTERM"; nullptr for one that is not such a signal.
const char* EndingSignalName(int signal);

// Whether two names of outputs name one file: the same descriptor, the
// same file (device and inode), or, where nothing is there yet, the same
// path once the links of its directory are resolved. Two names of one
// character device (/dev/null) are no one file: each is written into.
bool SameOutputFile(const std::string& a, const std::string& b);

// Makes bytes the whole of the file path, as StartNamedFile does. On
// failure *why says what stood in the way.
bool WriteNamedFile(const std::string& path, std::string_view bytes, std::string* why);

// A failure's code in a few words, as *why gives it ("access denied").
std::string ViewFailureText(int code);

}  // namespace qdl
