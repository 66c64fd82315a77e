// Share modes between opens of one file (each open its own description,
// as another program's would be).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/errors.h"
#include "platform/posix/posix_test_support.h"
#include "platform/system.h"

namespace qdl::posix {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

class PosixShare : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_ / "SHARED.DAT";
    WriteFile(path_, "data");
    platform_ = testing::MakeTestPlatform();
  }

  TempDir dir_;
  std::string path_;
  std::unique_ptr<Platform> platform_;
};

TEST_F(PosixShare, SecondOpenConflictsAsTheShareModesSay) {
  struct Case {
    OpenMode first, second;
    bool conflict;
  };
  const Case cases[] = {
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
  for (const Case& c : cases) {
    std::unique_ptr<OsFile> first, second;
    ASSERT_EQ(platform_->Open(path_, c.first, &first), kOk);
    const int code = platform_->Open(path_, c.second, &second);
    EXPECT_EQ(code, c.conflict ? kSharingViolation : kOk)
        << std::hex << int{c.first} << " then " << int{c.second};
    EXPECT_EQ(second == nullptr, c.conflict);
    // Closing the first ends the conflict.
    first.reset();
    second.reset();
    EXPECT_EQ(platform_->Open(path_, c.second, &second), kOk);
  }
}

TEST_F(PosixShare, AppendOpensTakePartToo) {
  std::unique_ptr<OsFile> log, other;
  ASSERT_EQ(platform_->OpenAppend(path_, 0x21, &log), kOk);
  EXPECT_EQ(platform_->OpenAppend(path_, 0x21, &other), kSharingViolation);
  EXPECT_EQ(platform_->Open(path_, 0x40, &other), kOk);
}

TEST_F(PosixShare, ReplaceNeverTakesAFileAnotherOpenDeniesWriting) {
  std::unique_ptr<OsFile> reader, writer;
  ASSERT_EQ(platform_->Open(path_, 0x20, &reader), kOk);  // read, deny write
  EXPECT_EQ(platform_->Replace(path_, 0x41, &writer), kSharingViolation);
  EXPECT_EQ(writer, nullptr);
  EXPECT_EQ(ReadFile(path_), "data");
  reader.reset();
  ASSERT_EQ(platform_->Replace(path_, 0x21, &writer), kOk);
  // Until the replacement is closed the old file is what others see, and
  // the replacement's denial of writing holds against them.
  EXPECT_EQ(ReadFile(path_), "data");
  EXPECT_EQ(platform_->Open(path_, 0x41, &reader), kSharingViolation);
  EXPECT_EQ(writer->Close(), kOk);
  EXPECT_EQ(ReadFile(path_), "");
  EXPECT_EQ(platform_->Open(path_, 0x41, &reader), kOk);
}

}  // namespace
}  // namespace qdl::posix
