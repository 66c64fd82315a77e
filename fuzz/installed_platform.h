// The fuzz targets' platform: the tests' in-memory one, installed as Os()
// for the life of the process on first use.
#pragma once

#include "memory_platform.h"

namespace qdl::fuzz {

using testing::MemoryPlatform;

inline MemoryPlatform& InstalledMemoryPlatform() {
  static MemoryPlatform platform;
  static const bool installed = (SetPlatform(&platform), true);
  (void)installed;
  return platform;
}

}  // namespace qdl::fuzz
