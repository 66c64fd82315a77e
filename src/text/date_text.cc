/*
 * Puts a date together as text from its numbers, without checking that the day fits the month.
 */
#include "text/date_text.h"

#include <cstdint>

#include "text/text.h"

namespace qdl {

namespace {

constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

Text DateText(const LocalTime& date) {
  // A month outside 1 to 12, such as 0, must not index the table.
  const char* month = (date.Month >= 1 && date.Month <= 12) ? kMonthNames[date.Month - 1] : "???";
  return TwoDigits(static_cast<std::uint16_t>(date.Day)) + "-" + month + "-" + IntToStr(date.Year);
}

}  // namespace qdl
