// Share modes between opens of one file (each open its own description,
// as another program's would be).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/errors.h"
#include "platform/posix/posix_test_support.h"
#include "platform/system.h"
#include "share_cases.h"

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
  qdl::testing::ExpectShareCases(*platform_, path_);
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
