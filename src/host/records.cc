/*
 * Copies the interpreted fields of each fixed-size record out of raw bytes at constant offsets. No
 * decoder checks a length, so the caller must pass a pointer to a whole record. Texts are read
 * from their length byte on, numbers byte by byte, and a file header's numbers come from the same
 * inline decoder that walks use alone.
 */
#include "host/records.h"

#include "text/text.h"

namespace qdl {

namespace {

// Offsets in the records.
constexpr int kAreaNameAt = 0;
// The name before it takes 1 length byte and 42 text bytes, offsets 0 to 42.
constexpr int kListSecurityAt = 43;
constexpr int kDownloadSecurityAt = 123;
constexpr int kAgeCheckAt = 144;
constexpr int kPathFlagsAt = 145;
constexpr int kFileNameAt = 7;  // the figures' offsets: DecodeFileHeaderFigures
constexpr int kUploaderNameAt = 35;
constexpr int kUploaderAliasAt = 71;
constexpr int kFileBasePathAt = 513;
constexpr int kLogPathAt = 1001;
constexpr int kSystemNameAt = 9;
// The last byte of the 1610-byte record.
constexpr int kUseAliasNamesAt = 1609;

}  // namespace

AreaRecord DecodeAreaRecord(const std::uint8_t* raw) {
  AreaRecord r;
  r.AreaName.AssignStored(raw + kAreaNameAt);
  r.ListSecurity = ReadU16(raw + kListSecurityAt);
  return r;
}

AreaPathRecord DecodeAreaPathRecord(const std::uint8_t* raw) {
  AreaPathRecord r;
  r.DownloadSecurity = ReadU16(raw + kDownloadSecurityAt);
  r.AgeCheck = raw[kAgeCheckAt];
  r.PathFlags = raw[kPathFlagsAt];
  return r;
}

FileHeaderRecord DecodeFileHeaderRecord(const std::uint8_t* raw) {
  const FileHeaderFigures figures = DecodeFileHeaderFigures(raw);
  FileHeaderRecord r;
  r.FileFlags = figures.FileFlags;
  r.FileName.AssignStored(raw + kFileNameAt);
  r.FileSize = figures.FileSize;
  r.Downloads = figures.Downloads;
  r.UploaderName.AssignStored(raw + kUploaderNameAt);
  r.UploaderAlias.AssignStored(raw + kUploaderAliasAt);
  return r;
}

SystemConfig DecodeSystemConfig(const std::uint8_t* raw) {
  SystemConfig r;
  r.FileBasePath.AssignStored(raw + kFileBasePathAt);
  r.LogPath.AssignStored(raw + kLogPathAt);
  return r;
}

SystemConstants DecodeSystemConstants(const std::uint8_t* raw) {
  SystemConstants r;
  r.SystemName.AssignStored(raw + kSystemNameAt);
  r.UseAliasNames = raw[kUseAliasNamesAt];
  return r;
}


// Bits count from 0, so bit 2 is the mask 0x04: flags 0x04 give true, 0xFB false.
bool FreePath(const AreaPathRecord& path) { return BitSet(kFreePathBit, path.PathFlags); }

}  // namespace qdl
