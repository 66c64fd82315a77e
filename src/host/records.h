// The host's records, decoded from their bytes.
//
// A record is read whole (RecordFile); its decoder takes the fields the
// program interprets at their offsets, little-endian whatever the
// machine's byte order, and every other byte stays opaque. Text fields are
// stored as a length byte and a fixed number of bytes; a length byte above
// the field's maximum takes the bytes the field has.
#pragma once

#include <cstdint>

#include "text/short_string.h"

namespace qdl {

inline constexpr int kAreaRecordSize = 128;        // FILES.QDL
inline constexpr int kAreaPathRecordSize = 256;    // FILEPATH.QDL
inline constexpr int kFileHeaderRecordSize = 128;  // FLHnnnnn.BBS
inline constexpr int kSystemConfigSize = 6144;     // CONFIG.QDL, CONFIG.<node>
inline constexpr int kSystemConstantsSize = 1610;  // CONSTANT.QDL

// Bit 2 of FileFlags and of PathFlags.
inline constexpr std::uint8_t kOfflineBit = 2;
inline constexpr std::uint8_t kFreePathBit = 2;

struct AreaRecord {
  ShortString<42> AreaName;  // empty: no area is defined in this record
  std::uint16_t ListSecurity = 0;
};

struct AreaPathRecord {
  std::uint16_t DownloadSecurity = 0;
  std::uint8_t AgeCheck = 0;   // nonzero: the area has the age check
  std::uint8_t PathFlags = 0;  // bit 2: free path
};

struct FileHeaderRecord {
  std::uint8_t FileFlags = 0;  // bit 2: offline
  ShortString<12> FileName;
  std::int32_t FileSize = 0;
  std::uint16_t Downloads = 0;
  ShortString<35> UploaderName;
  ShortString<35> UploaderAlias;
};

// The figures of a file header record that every record adds to its area's
// statistics; its names count only for the most popular file, so a walk
// decodes them only then.
struct FileHeaderFigures {
  std::uint8_t FileFlags = 0;
  std::int32_t FileSize = 0;
  std::uint16_t Downloads = 0;
};

struct SystemConfig {
  Text FileBasePath;  // ends with a backslash
  Text LogPath;       // may hold the markers *N and *T
};

struct SystemConstants {
  Text SystemName;
  std::uint8_t UseAliasNames = 0;  // nonzero: uploaders by alias
};

// Each takes exactly one record's bytes.
AreaRecord DecodeAreaRecord(const std::uint8_t* raw);
AreaPathRecord DecodeAreaPathRecord(const std::uint8_t* raw);
FileHeaderRecord DecodeFileHeaderRecord(const std::uint8_t* raw);
SystemConfig DecodeSystemConfig(const std::uint8_t* raw);
SystemConstants DecodeSystemConstants(const std::uint8_t* raw);

bool FreePath(const AreaPathRecord& path);

// Little-endian fields.
inline std::uint16_t ReadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::int32_t ReadI32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) |
                                   (static_cast<std::uint32_t>(p[1]) << 8) |
                                   (static_cast<std::uint32_t>(p[2]) << 16) |
                                   (static_cast<std::uint32_t>(p[3]) << 24));
}

// The figures alone, where a walk needs no more (inline: once a record).
inline FileHeaderFigures DecodeFileHeaderFigures(const std::uint8_t* raw) {
  constexpr int kFileFlagsAt = 6;
  constexpr int kFileSizeAt = 22;
  constexpr int kDownloadsAt = 30;
  return FileHeaderFigures{raw[kFileFlagsAt], ReadI32(raw + kFileSizeAt), ReadU16(raw + kDownloadsAt)};
}

}  // namespace qdl
