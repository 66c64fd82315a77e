// The operating system's own platform, made by the backend that the build
// chooses (posix/ or win32/).
#pragma once

#include <memory>

#include "platform/platform.h"

namespace qdl {

// Whether the system has drive letters of its own (Windows). Elsewhere the
// board's drives are directories that QDL_DRIVE_<X> names, and the manual
// is a man page.
#ifdef _WIN32
inline constexpr bool kSystemHasDriveLetters = true;
#else
inline constexpr bool kSystemHasDriveLetters = false;
#endif

// The platform of this process: its arguments, environment, files and
// streams. Also arranges that a terminal is left usable when the process
// is ended by a signal.
std::unique_ptr<Platform> MakeSystemPlatform(int argc, char** argv);

}  // namespace qdl
