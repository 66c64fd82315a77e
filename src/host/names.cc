/*
 * Builds the names of an area's files from the settings Host() holds at the time of the call.
 */
#include "host/names.h"

#include "host/host_state.h"
#include "text/text.h"

namespace qdl {

// Areas 1 to 100 give 1 and 101 gives 2; 65535 gives 65534 / 100 + 1 = 656.
std::int32_t AreaGroup(std::int32_t area) { return (area - 1) / 100 + 1; }

Text AreaDirectory(std::int32_t area) {
  return Host().Config.FileBasePath + "AREA" + IntToStr(AreaGroup(area)) + "\\";
}

Text AreaHeaderFileName(std::uint16_t area, std::uint8_t kind) {
  const char* letter = kind == 1 ? "H" : "T";
  const ShortString<5> digits = ZeroPad(area, 5);
  return AreaDirectory(area) + "FL" + letter + digits + ".BBS";
}

Text AreaMessageFileName(std::int32_t area) {
  return Host().SystemPath + "MSG" + ZeroPad(area, 5) + ".FAM";
}

Text AreaBannerFileName(std::int32_t area) {
  return AreaDirectory(area) + "FL" + ZeroPad(area, 5) + ".ASC";
}

bool AreaBannerNameFits(std::int32_t area) {
  // "AREA" + g + "\" + "FL" + nnnnn + ".ASC", measured before any cut.
  const int whole = Host().Config.FileBasePath.Length() + 4 + IntToStr(AreaGroup(area)).Length() + 1 +
                    2 + ZeroPad(area, 5).Length() + 4;
  // With a base of 238 bytes and area 1: 238 + 4 + 1 + 1 + 2 + 5 + 4 = 255, which just fits.
  return whole <= kMaxText;
}

}  // namespace qdl
