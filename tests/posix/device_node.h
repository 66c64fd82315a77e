// Device nodes of a test's own, made with mknod in its temporary
// directory, for every test that lets the program write to a device: a
// fault in the rules for devices then harms the test's node, never the
// machine's /dev. Making one takes root (CAP_MKNOD); without, the test
// skips what needs it.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>

namespace qdl::testing {

// The kernel's memory devices, by what they do with what is written:
// null takes it all, zero too (and reads as zeros), full refuses it
// (ENOSPC).
enum class Device : unsigned { kNull = 3, kZero = 5, kFull = 7 };

// The character device at path; false when the system refuses to make it.
inline bool MakeDevice(const std::string& path, Device device) {
  return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, static_cast<unsigned>(device))) == 0;
}

}  // namespace qdl::testing
