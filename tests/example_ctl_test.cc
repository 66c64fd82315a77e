// The example QDLBANR.CTL that is installed with the documentation: the
// default colour scheme, one code a line, as the README's table lists it.
#include <gtest/gtest.h>

#include <string>

#include "banner/colour_scheme.h"
#include "board_builder.h"

namespace qdl::testing {
namespace {

TEST(ExampleCtlTest, HoldsTheDefaultSchemeLineForLine) {
  ColourScheme defaults = DefaultColourScheme();
  std::string expected;
  for (int i = 0; i < kColourFileSlots; ++i) {
    expected += std::string(FileSlot(defaults, i)->view()) + "\r\n";
  }
  EXPECT_EQ(ReadFile(QDL_SOURCE_DIR "/doc/QDLBANR.CTL"), expected);
}

}  // namespace
}  // namespace qdl::testing
