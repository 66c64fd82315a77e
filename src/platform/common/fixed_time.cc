/*
 * Checks length, separators, digits and calendar ranges in that order, and sets the caller's time
 * only once all of them hold.
 */
#include "platform/common/fixed_time.h"

namespace qdl {

namespace {

// The caller guarantees that at + count lies within text. A sign or a space fails like any other
// byte that is no digit.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int* value) {
  int v = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  *value = v;
  return true;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000 is a leap year, 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

bool ParseFixedTime(std::string_view text, LocalTime* time) {
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
      text[13] != ':' || text[16] != ':') {
    return false;
  }
  LocalTime t;
  if (!Digits(text, 0, 4, &t.Year) || !Digits(text, 5, 2, &t.Month) ||
      !Digits(text, 8, 2, &t.Day) || !Digits(text, 11, 2, &t.Hour) ||
      !Digits(text, 14, 2, &t.Minute) || !Digits(text, 17, 2, &t.Second)) {
    return false;
  }
  // The month is checked before the day: a month of 0 or 13 would make DaysInMonth index outside
  // its table.
  if (t.Month < 1 || t.Month > 12 || t.Day < 1 || t.Day > DaysInMonth(t.Year, t.Month) ||
      t.Hour > 23 || t.Minute > 59 || t.Second > 59) {
    return false;
  }
  *time = t;
  return true;
}

}  // namespace qdl
