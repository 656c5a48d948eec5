/*
 * Turns a minute count into text by taking off whole years, then months, and adds two string
 * helpers; date_time_text calls the other two formatters, so it also overwrites their static
 * buffers.
 */
#include "datetext.h"

#include <cstdio>

namespace {

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

const char* date_text(uint32_t clock) {
  static char text[48];
  int year = kClockFirstYear;
  for (;;) {
    uint32_t year_minutes = (is_leap_year(year) ? 366u : 365u) * kMinutesPerDay;
    if (clock < year_minutes) break;
    clock -= year_minutes;
    ++year;
  }
  const int month_days[12] = {31, is_leap_year(year) ? 29 : 28, 31, 30, 31, 30,
                              31, 31, 30, 31, 30, 31};
  int day = static_cast<int>(clock / kMinutesPerDay);
  // Clock 86400 is day 60 of 3000, not a leap year: less 31 and 28 leaves 1 in month 2, printed
  // 03/02/3000.
  int month = 0;
  while (month < 11 && day >= month_days[month]) day -= month_days[month++];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", month + 1, day + 1, year);
  return text;
}

const char* time_text(uint32_t clock) {
  static char text[16];
  uint32_t minute_of_day = clock % kMinutesPerDay;
  // The full clock serves for the minutes because a day is a whole number of hours.
  std::snprintf(text, sizeof text, "%02u:%02u", minute_of_day / 60, clock % 60);
  return text;
}

const char* date_time_text(uint32_t clock) {
  static char text[96];
  std::snprintf(text, sizeof text, "%s %s", date_text(clock), time_text(clock));
  return text;
}

int trim_trailing_blanks(char* text, int position) {
  int i = position;
  while (i >= 0) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c > 32 && c < 128) break;
    text[i] = 0;
    // An all-blank text returns 0, as does one whose first character alone is kept; a negative
    // position is returned unchanged.
    if (i == 0) break;
    --i;
  }
  return i;
}

bool is_number_text(const char* text) {
  for (int i = 0; text[i]; ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') continue;
    if (i == 0 && (c == '+' || c == '-')) continue;
    return false;
  }
  return true;
}
