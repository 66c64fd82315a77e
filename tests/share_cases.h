// The DOS share modes as every backend must honour them: whether a second
// open of a file is refused while a first one is open.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/errors.h"
#include "platform/platform.h"

namespace qdl::testing {

struct ShareCase {
  OpenMode first, second;
  bool conflict;
};

inline constexpr ShareCase kShareCases[] = {
    {0x40, 0x40, false},  // read, deny none; twice
    {0x21, 0x40, false},  // write deny write; read
    {0x21, 0x21, true},
    {0x21, 0x41, true},   // the second would write
    {0x40, 0x21, false},  // first only reads: the second may deny writing
    {0x41, 0x20, true},   // first writes: the second may not deny writing
    {0x42, 0x42, false},
    {0x20, 0x20, false},  // both read, both deny writing
    {0x30, 0x40, true},   // deny read; read
    {0x40, 0x30, true},
    {0x30, 0x41, false},  // deny read; write only
    {0x10, 0x40, true},   // 0x10 and 0x00 deny both
    {0x40, 0x10, true},
    {0x00, 0x41, true},
    {0x41, 0x00, true},
    {0x12, 0x12, true},
};

// Every case on the file at path, which exists: a conflict refuses the
// second open with the raw sharing code, and closing the first ends it.
inline void ExpectShareCases(Platform& platform, const std::string& path) {
  for (const ShareCase& c : kShareCases) {
    std::unique_ptr<OsFile> first, second;
    ASSERT_EQ(platform.Open(path, c.first, &first), kOk);
    EXPECT_EQ(platform.Open(path, c.second, &second), c.conflict ? kSharingViolation : kOk)
        << std::hex << int{c.first} << " then " << int{c.second};
    EXPECT_EQ(second == nullptr, c.conflict);
    first.reset();
    second.reset();
    EXPECT_EQ(platform.Open(path, c.second, &second), kOk);
  }
}

}  // namespace qdl::testing
