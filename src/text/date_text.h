// The date as the board writes it in its log and banners: 05-Mar-2011.
#pragma once

#include "platform/platform.h"
#include "text/short_string.h"

namespace qdl {

// TwoDigits(day) + "-" + the month's three-letter name + "-" + the year
// with all its digits.
Text DateText(const LocalTime& date);

}  // namespace qdl
