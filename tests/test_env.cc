#include "test_env.h"

#include <memory>

#include "platform/console.h"
#include "platform/system.h"

namespace qdl::testing {

Platform* SystemPlatform() {
  static char name[] = "qdl_tests";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<Platform> system = MakeSystemPlatform(1, argv);
  return system.get();
}

void ParkConsole() {
  static FakePlatform parked;
  const ScopedPlatform scoped(&parked);
  InitConsole();
  parked.output.clear();
  parked.events.clear();
}

HostTest::HostTest() : dir_(MakeTempDir()) { InitConsole(); }

HostTest::~HostTest() {
  ParkConsole();
  RemoveTree(dir_);
}

}  // namespace qdl::testing
