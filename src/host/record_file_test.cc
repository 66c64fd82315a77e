#include "host/record_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "fault_platform.h"
#include "platform/errors.h"
#include "test_env.h"

namespace qdl {
namespace {

using testing::AppendFile;
using testing::FaultPlatform;
using testing::FileOp;
using testing::WriteFile;

class RecordFileTest : public testing::HostTest {};

std::string Numbered(int records, int size) {
  std::string bytes;
  for (int i = 0; i < records; ++i) bytes += std::string(static_cast<std::size_t>(size), static_cast<char>('a' + i % 26));
  return bytes;
}

TEST_F(RecordFileTest, PartialRecordAtTheEnd) {
  const std::string path = dir_ + "/FILES.QDL";
  WriteFile(path, std::string(1000, 'x'));
  RecordFile f;
  ASSERT_EQ(f.Open(path, 128, 0x40), kOk);
  EXPECT_EQ(f.RecordCount(), 7);
  std::uint8_t record[128];
  for (int i = 0; i < 7; ++i) {
    EXPECT_FALSE(f.AtEnd());
    f.ReadRecord(record);
  }
  EXPECT_EQ(f.RecordPosition(), 7);
  EXPECT_FALSE(f.AtEnd());  // 104 bytes are left
  EXPECT_EQ(ExitCodeOf([&] { f.ReadRecord(record); }), kRecordNotWhole);
  EXPECT_NE(fake_.error.find("error 100"), std::string::npos);
}

TEST_F(RecordFileTest, SeekingAndTheEnd) {
  const std::string path = dir_ + "/F";
  WriteFile(path, Numbered(3, 16));
  RecordFile f;
  ASSERT_EQ(f.Open(path, 16, 0x40), kOk);
  f.SeekRecord(2);
  EXPECT_EQ(f.RecordPosition(), 2);
  EXPECT_EQ(f.NextRecord()[0], 'c');
  EXPECT_TRUE(f.AtEnd());
  f.SeekRecord(0);
  EXPECT_EQ(f.NextRecord()[0], 'a');
  f.SeekRecord(10);  // past the end is allowed; reading there is not
  EXPECT_FALSE(f.AtEnd());
  EXPECT_EQ(ExitCodeOf([&] { f.NextRecord(); }), kRecordNotWhole);
  EXPECT_EQ(ExitCodeOf([&] { f.SeekRecord(-1); }), kNegativeSeek);
  f.Close();
  EXPECT_FALSE(f.IsOpen());
}

TEST_F(RecordFileTest, AFileThatGrowsDuringTheWalkYieldsItsNewRecords) {
  const std::string path = dir_ + "/F";
  WriteFile(path, Numbered(2, 128));
  RecordFile f;
  ASSERT_EQ(f.Open(path, 128, 0x40), kOk);
  int read = 0;
  while (!f.AtEnd()) {
    f.NextRecord();
    if (++read == 2) AppendFile(path, Numbered(3, 128));  // another node adds files
  }
  EXPECT_EQ(read, 5);
  EXPECT_EQ(f.RecordCount(), 5);
}

// HasRecord: a whole record at the position, found through the buffer;
// a partial record at the end is none, records added meanwhile are found.
TEST_F(RecordFileTest, HasRecordAsksTheFileOncePerBuffer) {
  const std::string path = dir_ + "/F";
  WriteFile(path, Numbered(2000, 128) + std::string(100, 'p'));
  FaultPlatform counting(&fake_);
  ScopedPlatform scoped(&counting);
  RecordFile f;
  ASSERT_EQ(f.Open(path, 128, 0x40), kOk);
  int records = 0;
  while (f.HasRecord()) {
    f.NextRecord();
    ++records;
  }
  EXPECT_EQ(records, 2000);
  EXPECT_LT(counting.Count(FileOp::kRead) + counting.Count(FileOp::kSize), 10);
  EXPECT_FALSE(f.HasRecord());
  AppendFile(path, std::string(28, 'p') + Numbered(1, 128));  // the partial record completed, one more
  ASSERT_TRUE(f.HasRecord());
  EXPECT_EQ(f.NextRecord()[127], 'p');
  ASSERT_TRUE(f.HasRecord());
  EXPECT_EQ(f.NextRecord()[0], 'a');
  EXPECT_FALSE(f.HasRecord());
}

TEST_F(RecordFileTest, AWalkReadsThroughABuffer) {
  const std::string path = dir_ + "/F";
  WriteFile(path, Numbered(20000, 128));  // 2.5 MB
  FaultPlatform counting(&fake_);
  ScopedPlatform scoped(&counting);
  RecordFile f;
  ASSERT_EQ(f.Open(path, 128, 0x40), kOk);
  int records = 0;
  while (!f.AtEnd()) {
    f.NextRecord();
    ++records;
  }
  EXPECT_EQ(records, 20000);
  // A system call per buffer, not per record.
  EXPECT_LT(counting.Count(FileOp::kRead) + counting.Count(FileOp::kSize), 200);
}

// A file header file past 4 GiB (sparse: no disk is used), on every
// machine: its count, its last records and its end are the file's, also
// where a 32-bit off_t could not open it or say where its records lie.
TEST_F(RecordFileTest, AFilePastFourGibibytes) {
  const std::string path = dir_ + "/FLH00001.BBS";
  constexpr std::int64_t kRecords = (std::int64_t{5} << 30) / 128 + 2;
  WriteFile(path, "");
  std::error_code error;
  std::filesystem::resize_file(path, static_cast<std::uintmax_t>(kRecords - 1) * 128, error);
  if (error) GTEST_SKIP() << "no file of 5 GiB here: " << error.message();
  AppendFile(path, std::string(128, 'z'));
  RecordFile f;
  ASSERT_EQ(f.Open(path, 128, 0x40), kOk);
  EXPECT_EQ(f.RecordCount(), kRecords);
  f.SeekRecord(kRecords - 2);
  EXPECT_EQ(f.RecordPosition(), kRecords - 2);
  EXPECT_FALSE(f.AtEnd());
  EXPECT_EQ(f.NextRecord()[127], 0);
  EXPECT_EQ(f.NextRecord()[0], 'z');
  EXPECT_EQ(f.RecordPosition(), kRecords);
  EXPECT_TRUE(f.AtEnd());
  f.Close();
  std::filesystem::remove(path);
}

TEST_F(RecordFileTest, FailuresEndTheRunWithTheirCode) {
  const std::string path = dir_ + "/F";
  WriteFile(path, Numbered(4, 128));
  FaultPlatform faults(&fake_);
  ScopedPlatform scoped(&faults);
  RecordFile f;
  ASSERT_EQ(f.Open(path, 128, 0x40), kOk);
  faults.fail_at = faults.total + 1;
  faults.fail_code = kGeneralFailure;
  EXPECT_EQ(ExitCodeOf([&] { f.NextRecord(); }), kGeneralFailure);
  faults.fail_at = faults.total + 1;
  faults.fail_code = kInvalidHandle;
  EXPECT_EQ(ExitCodeOf([&] { f.Close(); }), kInvalidHandle);
  EXPECT_EQ(f.Open(dir_ + "/missing", 128, 0x40), kFileNotFound);
  EXPECT_EQ(f.Open(dir_ + "/no/such", 128, 0x40), kPathNotFound);
  EXPECT_EQ(f.Open(dir_, 128, 0x40), kAccessDenied);  // a directory is never a record file
  EXPECT_FALSE(f.IsOpen());
}

}  // namespace
}  // namespace qdl
