// What configuration loading learns of the host, for the rest of the run.
//
// Set once, by LoadConfiguration (tests install their own); everything else
// only reads it.
#pragma once

#include <cstdint>

#include "host/records.h"
#include "text/short_string.h"

namespace qdl {

struct HostSettings {
  Text SystemPath;  // full path ending with a backslash
  std::uint8_t NodeNumber = 1;
  SystemConfig Config;
  SystemConstants Constants;
};

const HostSettings& Host();
void InstallHost(const HostSettings& settings);

}  // namespace qdl
