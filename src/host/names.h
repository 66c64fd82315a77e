// Where each file of an area lies and how its name is formed.
//
// Area n belongs to group (n - 1) div 100 + 1; the group's directory
// AREAg lies under the file base. Fixed parts of every name are upper case;
// every name is cut to 255 bytes.
#pragma once

#include <cstdint>

#include "text/short_string.h"

namespace qdl {

std::int32_t AreaGroup(std::int32_t area);

// FileBasePath + "AREA" + g + "\".
Text AreaDirectory(std::int32_t area);

// The area's file header file (kind 1, FLHnnnnn.BBS) or its sibling (any
// other kind, FLTnnnnn.BBS), formed from the 16-bit area number.
Text AreaHeaderFileName(std::uint16_t area, std::uint8_t kind);

// SystemPath + "MSG" + nnnnn + ".FAM": all the digits of the number.
Text AreaMessageFileName(std::int32_t area);

// FileBasePath + "AREA" + g + "\FL" + nnnnn + ".ASC".
Text AreaBannerFileName(std::int32_t area);

// False when the banner's name is longer than 255 bytes: cut, it would
// name some other file, never the area's banner.
bool AreaBannerNameFits(std::int32_t area);

}  // namespace qdl
