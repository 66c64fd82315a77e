// A fixed clock for reproducible runs: QDL_FIXED_TIME="YYYY-MM-DD HH:MM:SS".
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace qdl {

// The time of a real calendar date in that form; false for anything else.
bool ParseFixedTime(std::string_view text, LocalTime* time);

}  // namespace qdl
