// What both programs say of the build they are (--version), and the rule
// of the build string that the header shows too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/short_string.h"

namespace qdl {

// The build number with the dots that the year text's length places:
// 110114 and "11" give 11.01.14.
ShortString<9> FormatBuildString(std::int32_t build_number, std::string_view year_text);

// The version as GNU programs give it: "PROGRAM v2.15g3, build 11.01.14,
// for Linux on x86-64" (the system and machine of the build), then the
// copyright, the licence and the warranty, each line ending LF.
std::string VersionText(std::string_view program);

}  // namespace qdl
