// Texts of the game clock (minutes from 00:00 on 1 January 3000) and small text helpers of
// the player-ship library. Each text lives in its function's own buffer until the next call.
#pragma once
#include <cstdint>

constexpr int kMinutesPerDay = 1440;
constexpr int kClockFirstYear = 3000;

// "%02d/%02d/%04d": month, day, year.
const char* date_text(uint32_t clock);
// "%02d:%02d": hour and minute of the day.
const char* time_text(uint32_t clock);
// "%s %s" of the two.
const char* date_time_text(uint32_t clock);

// Overwrites blanks and control characters (bytes up to 32 and 128-255) with NUL from
// `position` backwards, stopping at the start of the text; returns where it stopped.
int trim_trailing_blanks(char* text, int position);

// Whether every character is a digit, the first also "+" or "-"; an empty text counts.
bool is_number_text(const char* text);
