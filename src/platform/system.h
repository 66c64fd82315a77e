// The operating system's own platform, made by the backend that the build
// chooses (posix/ or win32/).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace qdl {

// The system and machine this build is for, as --version names them:
// "Linux on x86-64", "Windows on x86-64".
#if defined(_WIN32)
#define QDL_SYSTEM_NAME "Windows"
#elif defined(__linux__)
#define QDL_SYSTEM_NAME "Linux"
#else
#define QDL_SYSTEM_NAME "a POSIX system"
#endif
#if defined(__x86_64__)
#define QDL_MACHINE_NAME "x86-64"
#elif defined(__i386__)
#define QDL_MACHINE_NAME "i386"
#elif defined(__aarch64__)
#define QDL_MACHINE_NAME "64-bit ARM"
#elif defined(__arm__)
#define QDL_MACHINE_NAME "32-bit ARM"
#elif defined(__s390x__)
#define QDL_MACHINE_NAME "s390x"
#else
#define QDL_MACHINE_NAME "this machine"
#endif
inline constexpr std::string_view kBuildSystem = QDL_SYSTEM_NAME " on " QDL_MACHINE_NAME;
#undef QDL_SYSTEM_NAME
#undef QDL_MACHINE_NAME

// Whether the system has drive letters of its own (Windows). Elsewhere the
// board's drives are directories that QDL_DRIVE_<X> names, the manual is a
// man page, and a terminal's TERM says whether it takes control sequences.
#ifdef _WIN32
inline constexpr bool kSystemHasDriveLetters = true;
#else
inline constexpr bool kSystemHasDriveLetters = false;
#endif

// The end of a line of text that the program writes for a person (its
// help, its version, its reports on standard error): CR LF on Windows, as
// a Windows console program's lines end, LF elsewhere.
#ifdef _WIN32
inline constexpr std::string_view kSystemLineEnd = "\r\n";
#else
inline constexpr std::string_view kSystemLineEnd = "\n";
#endif

// How a program's plain lines (into a pipe, a file, a console too small
// for the screen) are written on this system: on Windows as a console
// program writes them, the bytes of its code page, 437, the board's, each
// line ending CR LF; elsewhere UTF-8, each line ending LF.
#ifdef _WIN32
inline constexpr bool kSystemLinesAreCp437 = true;
#else
inline constexpr bool kSystemLinesAreCp437 = false;
#endif

// text with each LF that no CR comes before as kSystemLineEnd.
std::string SystemLines(std::string_view text);

// The platform of this process: its arguments, environment, files and
// streams. Also arranges that a terminal is left usable when the process
// is ended by a signal (once it is watched: Platform::WatchTerminal).
std::unique_ptr<Platform> MakeSystemPlatform(int argc, char** argv);

}  // namespace qdl
