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

// The version as GNU programs give it: a first line that ends with the
// version after its last space, "qdlbanr 2.15g3" ("qdlview (qdlbanr)
// 2.15g3" for the package's other programs), then the build and the
// system and machine it is for ("Build 11.01.14, for Linux on x86-64"),
// the copyright, the licence and the warranty, each line ending LF.
std::string VersionText(std::string_view program);

}  // namespace qdl
