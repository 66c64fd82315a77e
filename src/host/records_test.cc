#include "host/records.h"

#include <gtest/gtest.h>

#include "board_builder.h"

namespace qdl {
namespace {

using testing::AreaPathRecordBytes;
using testing::AreaRecordBytes;
using testing::FileHeaderBytes;
using testing::FileEntry;

const std::uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

TEST(RecordsTest, AreaRecordsDecodeAtTheirOffsets) {
  const std::string raw = AreaRecordBytes("Utilities", 0xBEEF);
  const AreaRecord a = DecodeAreaRecord(Bytes(raw));
  EXPECT_EQ(a.AreaName, "Utilities");
  EXPECT_EQ(a.ListSecurity, 0xBEEF);

  // A length byte above 42 takes the 42 bytes the field has.
  const AreaRecord cut = DecodeAreaRecord(Bytes(AreaRecordBytes(std::string(42, 'n'), 1, 200)));
  EXPECT_EQ(cut.AreaName.Length(), 42);
  // A first byte of 0 defines no area, whatever follows it.
  EXPECT_TRUE(DecodeAreaRecord(Bytes(AreaRecordBytes("x", 1, 0))).AreaName.empty());

  const AreaPathRecord p = DecodeAreaPathRecord(Bytes(AreaPathRecordBytes(0x1234, 255, 0x04)));
  EXPECT_EQ(p.DownloadSecurity, 0x1234);
  EXPECT_EQ(p.AgeCheck, 255);
  EXPECT_TRUE(FreePath(p));
  EXPECT_FALSE(FreePath(DecodeAreaPathRecord(Bytes(AreaPathRecordBytes(0, 0, 0xFB)))));
}

TEST(RecordsTest, FileHeaderRecordsDecodeAtTheirOffsets) {
  FileEntry f;
  f.name = "LONGNAME.ZIP";
  f.size = -2;  // 32-bit signed
  f.downloads = 65535;
  f.offline = true;
  f.uploader = std::string(35, 'u');
  f.alias = "Al";
  const FileHeaderRecord r = DecodeFileHeaderRecord(Bytes(FileHeaderBytes(f)));
  EXPECT_EQ(r.FileName, "LONGNAME.ZIP");
  EXPECT_EQ(r.FileSize, -2);
  EXPECT_EQ(r.Downloads, 65535);
  EXPECT_TRUE(Offline(r));
  EXPECT_EQ(r.UploaderName.Length(), 35);
  EXPECT_EQ(r.UploaderAlias, "Al");

  struct FlagCase {
    std::uint8_t flags;
    bool offline;
  };
  for (const FlagCase c : {FlagCase{0x04, true}, {0xFF, true}, {0x00, false}, {0xFB, false}}) {
    std::string raw = FileHeaderBytes(f);
    raw[6] = static_cast<char>(c.flags);
    EXPECT_EQ(Offline(DecodeFileHeaderRecord(Bytes(raw))), c.offline) << int(c.flags);
  }

  // Length bytes above the maximum: 12 and 35 bytes.
  std::string raw = FileHeaderBytes(f);
  raw[7] = static_cast<char>(200);
  raw[35] = static_cast<char>(36);
  raw[71] = static_cast<char>(255);
  const FileHeaderRecord cut = DecodeFileHeaderRecord(Bytes(raw));
  EXPECT_EQ(cut.FileName.Length(), 12);
  EXPECT_EQ(cut.UploaderName.Length(), 35);
  EXPECT_EQ(cut.UploaderAlias.Length(), 35);
}

TEST(RecordsTest, ConfigurationRecordsDecodeAtTheirOffsets) {
  const std::string long_path(255, 'p');
  const SystemConfig c =
      DecodeSystemConfig(Bytes(testing::SystemConfigBytes("D:\\FILES\\", long_path)));
  EXPECT_EQ(c.FileBasePath, "D:\\FILES\\");
  EXPECT_EQ(c.LogPath.Length(), 255);
  for (const std::uint8_t alias : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{255}}) {
    const SystemConstants k =
        DecodeSystemConstants(Bytes(testing::SystemConstantsBytes("Board", alias)));
    EXPECT_EQ(k.SystemName, "Board");
    EXPECT_EQ(k.UseAliasNames, alias);
  }
}

}  // namespace
}  // namespace qdl
