#include "test_env.h"

#include <memory>

#include "console/console.h"
#include "platform/system.h"

namespace qdl::testing {

Platform* SystemPlatform() {
  static char name[] = "qdl_tests";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<Platform> system = MakeSystemPlatform(1, argv);
  return system.get();
}

HostTest::HostTest() : dir_(MakeTempDir()) { InitConsole(); }

HostTest::~HostTest() { RemoveTree(dir_); }

}  // namespace qdl::testing
