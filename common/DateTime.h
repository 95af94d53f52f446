#pragma once
// Date-times as the system stores and compares them: days since 30 December
// 1899 in local time, the fraction being the time of day.

#include <cstdint>
#include <ctime>

namespace velko {

using DateTime = double;

struct CivilDate {
    int year;
    int month;  // 1..12
    int day;    // 1..31
};

struct TimeOfDay {
    int hour;    // 0..23
    int minute;  // 0..59
    int second;  // 0..59
    int msec;    // 0..999
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);

// Encoders assume valid fields; check with IsValidDate first where input is foreign.
DateTime EncodeDate(int year, int month, int day);
DateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec = 0);

CivilDate DecodeDate(DateTime value);
TimeOfDay DecodeTime(DateTime value);

// 1 Sunday .. 7 Saturday, as the platform numbers weekdays.
int DayOfWeek(DateTime value);
// 0 Monday .. 6 Sunday, the index of the weekday keys and lists.
int WeekdayIndex(DateTime value);

// Moves by whole months, keeping the day unless the target month is shorter,
// and keeping the time of day.
DateTime MoveMonths(DateTime value, int months);

// Conversion from and to the system clock, in local time.
DateTime FromUnixTime(std::time_t seconds, int msec = 0);

}  // namespace velko
