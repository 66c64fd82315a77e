#include "test_env.h"

#include <memory>

#include "console/plain_sink.h"
#include "console/run_console.h"
#include "platform/system.h"

namespace qdl::testing {

Platform* SystemPlatform() {
  static char name[] = "qdl_tests";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<Platform> system = MakeSystemPlatform(1, argv);
  return system.get();
}

void ParkConsole() { InitConsole(std::make_unique<PlainLineSink>(LineEnds::kUtf8Lf)); }

// The console's lines as into a pipe, UTF-8 on every system.
HostTest::HostTest() : dir_(MakeTempDir()) {
  InitConsole(std::make_unique<PlainLineSink>(LineEnds::kUtf8Lf));
}

HostTest::~HostTest() {
  ParkConsole();
  RemoveTree(dir_);
}

}  // namespace qdl::testing
