/*
 * Lays out records as bytes, decodes them and compares the fields with the values put in. The
 * first three tests take their bytes from the fixture builders and change some of them in place;
 * the last one writes literal bytes over a filler, so an error made alike in builder and decoder
 * still shows. Values lean towards the limits of each field: the sign bit, the largest number, and
 * length bytes at, above and far above the maximum.
 */
#include "host/records.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "board_builder.h"

namespace qdl {
namespace {

using testing::AreaPathRecordBytes;
using testing::AreaRecordBytes;
using testing::FileHeaderBytes;
using testing::FileEntry;

// The pointer is into the string's own storage. A temporary passed here lives until the end of the
// full expression, which covers the decoder call around it, but the pointer must not be kept
// longer.
const std::uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

TEST(RecordsTest, AreaRecordsDecodeAtTheirOffsets) {
  // The two bytes differ and both have their top bit set, so swapped bytes or a sign-extended low
  // byte would change the result.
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
  // 0xFB is every bit except bit 2, so a test of the wrong bit, or of the byte being nonzero,
  // would fail here.
  EXPECT_FALSE(FreePath(DecodeAreaPathRecord(Bytes(AreaPathRecordBytes(0, 0, 0xFB)))));
}

TEST(RecordsTest, FileHeaderRecordsDecodeAtTheirOffsets) {
  FileEntry f;
  f.name = "LONGNAME.ZIP";
  f.size = -2;  // 32-bit signed
  // The largest 16-bit value; read as signed it would come back as -1.
  f.downloads = 65535;
  f.offline = true;
  f.uploader = std::string(35, 'u');
  f.alias = "Al";
  const FileHeaderRecord r = DecodeFileHeaderRecord(Bytes(FileHeaderBytes(f)));
  EXPECT_EQ(r.FileName, "LONGNAME.ZIP");
  EXPECT_EQ(r.FileSize, -2);
  EXPECT_EQ(r.Downloads, 65535);
  EXPECT_NE(r.FileFlags & 0x04, 0);  // the offline bit (what it counts: statistics_test.cc)
  EXPECT_EQ(r.UploaderName.Length(), 35);
  EXPECT_EQ(r.UploaderAlias, "Al");

  // The whole flag byte must come back unchanged, not only the offline bit: 0xFB has all the
  // others set, 0x04 that one alone.
  for (const int flags : {0x04, 0xFF, 0x00, 0xFB}) {
    std::string raw = FileHeaderBytes(f);
    raw[6] = static_cast<char>(flags);
    EXPECT_EQ(DecodeFileHeaderRecord(Bytes(raw)).FileFlags, flags);
  }

  // Length bytes above the maximum: 12 and 35 bytes.
  std::string raw = FileHeaderBytes(f);
  // Offsets 7, 35 and 71 hold the length bytes of the three names. 36 is the smallest value that
  // has to be cut to 35, and 255 the largest a byte can hold.
  raw[7] = static_cast<char>(200);
  raw[35] = static_cast<char>(36);
  raw[71] = static_cast<char>(255);
  const FileHeaderRecord cut = DecodeFileHeaderRecord(Bytes(raw));
  EXPECT_EQ(cut.FileName.Length(), 12);
  EXPECT_EQ(cut.UploaderName.Length(), 35);
  EXPECT_EQ(cut.UploaderAlias.Length(), 35);
}

TEST(RecordsTest, ConfigurationRecordsDecodeAtTheirOffsets) {
  // 255 is the longest text that one length byte can state, so nothing may be cut here.
  const std::string long_path(255, 'p');
  const SystemConfig c =
      DecodeSystemConfig(Bytes(testing::SystemConfigBytes("D:\\FILES\\", long_path)));
  EXPECT_EQ(c.FileBasePath, "D:\\FILES\\");
  EXPECT_EQ(c.LogPath.Length(), 255);
  // The byte is kept as stored, not reduced to 0 or 1.
  for (const std::uint8_t alias : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{255}}) {
    const SystemConstants k =
        DecodeSystemConstants(Bytes(testing::SystemConstantsBytes("Board", alias)));
    EXPECT_EQ(k.SystemName, "Board");
    EXPECT_EQ(k.UseAliasNames, alias);
  }
}

// The records from literal bytes, not from the fixture builder's encoding:
// little-endian numbers, signed and unsigned, at offsets that no machine
// aligns (the record itself at an odd address), length bytes from 0x80 up
// and text bytes from 0x80 up (char is signed on x86, unsigned on ARM and
// s390x), every other byte 0xA5. The same on every machine.
struct Patch {
  // Counted from the start of the record, not of the storage around it.
  int at;
  std::vector<std::uint8_t> bytes;
};

// A record of size bytes at an odd address within storage.
const std::uint8_t* Literal(std::vector<std::uint8_t>& storage, int size,
                            const std::vector<Patch>& patches) {
  // Refilling everything clears the patches of the previous case. The three spare bytes leave one
  // in front of the record and two behind it; as the vector's memory starts at an even address,
  // one byte further on is odd. The call may also move the storage, so a pointer returned earlier
  // is no longer usable.
  storage.assign(static_cast<std::size_t>(size) + 3, 0xA5);
  std::uint8_t* record = storage.data() + 1;
  for (const Patch& p : patches) {
    for (std::size_t i = 0; i < p.bytes.size(); ++i) record[p.at + static_cast<int>(i)] = p.bytes[i];
  }
  return record;
}

// Taking unsigned char lets bytes from 0x80 up stand in the braces; in a list of char they would
// be a narrowing error where char is signed.
std::string Chars(std::initializer_list<unsigned char> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(RecordsTest, LiteralBytesDecodeAlikeOnEveryMachine) {
  std::vector<std::uint8_t> storage;
  struct FileCase {
    std::vector<Patch> patches;
    std::uint8_t flags;
    std::int32_t size;
    std::uint16_t downloads;
    std::string name, uploader;
  } files[] = {
      {{{6, {0x04}}, {7, {3, 'A', '.', 'Z'}}, {22, {0x78, 0x56, 0x34, 0x12}}, {30, {0x34, 0x12}},
        {35, {2, 'U', 'p'}}},
       0x04, 0x12345678, 0x1234, "A.Z", "Up"},
      {{{6, {0xFB}}, {7, {2, 0x80, 0xFF}}, {22, {0xFE, 0xFF, 0xFF, 0xFF}}, {30, {0xFF, 0xFF}},
        {35, {1, 0xE1}}},
       0xFB, -2, 65535, Chars({0x80, 0xFF}), Chars({0xE1})},
      {{{7, {0}}, {22, {0x00, 0x00, 0x00, 0x80}}, {30, {0x00, 0x80}}, {35, {0}}},
       0xA5, INT32_MIN, 0x8000, "", ""},
      {{{7, {0x80}}, {22, {0xFF, 0xFF, 0xFF, 0x7F}}, {30, {0x01, 0x00}}, {35, {0xFF}}},
       0xA5, INT32_MAX, 1, std::string(12, '\xA5'), std::string(35, '\xA5')},
  };
  // Flags of 0xA5 are expected where a case leaves offset 6 unpatched. In the third case the size
  // bytes 00 00 00 80 make 0x80000000, which is INT32_MIN. In the fourth the length byte 0x80 is
  // 128, above 12, so the name is 12 filler bytes.
  for (const FileCase& c : files) {
    const std::uint8_t* raw = Literal(storage, kFileHeaderRecordSize, c.patches);
    const FileHeaderRecord r = DecodeFileHeaderRecord(raw);
    EXPECT_EQ(r.FileFlags, c.flags);
    EXPECT_EQ(r.FileSize, c.size);
    EXPECT_EQ(r.Downloads, c.downloads);
    EXPECT_EQ(std::string(r.FileName), c.name);
    EXPECT_EQ(std::string(r.UploaderName), c.uploader);
    // The short decoder must agree with the full one on the same bytes.
    const FileHeaderFigures f = DecodeFileHeaderFigures(raw);
    EXPECT_EQ(f.FileFlags, c.flags);
    EXPECT_EQ(f.FileSize, c.size);
    EXPECT_EQ(f.Downloads, c.downloads);
  }

  const AreaRecord a =
      DecodeAreaRecord(Literal(storage, kAreaRecordSize, {{0, {2, 0x8E, 'x'}}, {43, {0xEF, 0xBE}}}));
  EXPECT_EQ(std::string(a.AreaName), Chars({0x8E, 'x'}));
  EXPECT_EQ(a.ListSecurity, 0xBEEF);
  const AreaPathRecord p = DecodeAreaPathRecord(
      Literal(storage, kAreaPathRecordSize, {{123, {0x01, 0x80}}, {144, {0x80}}, {145, {0xFF}}}));
  EXPECT_EQ(p.DownloadSecurity, 0x8001);
  EXPECT_EQ(p.AgeCheck, 0x80);
  EXPECT_TRUE(FreePath(p));

  // The length byte 0x81 is 129 and below the limit, so 129 filler bytes are expected; taken as a
  // signed char it would be -127.
  const SystemConfig config = DecodeSystemConfig(
      Literal(storage, kSystemConfigSize, {{513, {3, 'D', ':', '\\'}}, {1001, {0x81}}}));
  EXPECT_EQ(std::string(config.FileBasePath), "D:\\");
  EXPECT_EQ(std::string(config.LogPath), std::string(0x81, '\xA5'));
  const SystemConstants constants =
      DecodeSystemConstants(Literal(storage, kSystemConstantsSize, {{9, {0xFF}}, {1609, {0x80}}}));
  EXPECT_EQ(std::string(constants.SystemName), std::string(255, '\xA5'));
  EXPECT_EQ(constants.UseAliasNames, 0x80);
}

}  // namespace
}  // namespace qdl
