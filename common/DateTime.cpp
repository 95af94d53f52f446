/*
 * Converts between date-times, counted in days from 1899-12-30 with the time of day as fraction,
 * and civil dates and times. Civil dates go through a day count from 1970-01-01 in both
 * directions, and kEpochOffset shifts that count onto the 1899 scale. Every decoder first splits
 * the value with SplitValue, so values before 1899-12-30 still give a time of day in range.
 */
#include "DateTime.h"

#include <algorithm>
#include <cmath>

namespace velko {
namespace {

constexpr std::int64_t kMsecPerDay = 86'400'000;

// Days from 1970-01-01 to a civil date, proleptic Gregorian calendar.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as months of the previous year, so a leap day falls at the end of
    // the counted year.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from 1 March: 1 March gives 0, 29 February gives 365.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 shifts the count so that 1970-01-01 is day 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

CivilDate CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March; 10 and 11 are January and February, which belong to the next
    // year, hence the increment on return.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// 1899-12-30 is day 0 of the date-time scale.
constexpr std::int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);

// A date-time split into whole days and milliseconds of the day, rounded to the
// nearest millisecond so that 09:30:00 never decodes as 09:29:59.999.
struct Split {
    std::int64_t days;
    std::int64_t msecOfDay;
};

Split SplitValue(DateTime value) {
    // Rounding before splitting: 09:30 is 0.3958333… days, whose product may land just below
    // 34200000 and still rounds to it.
    const auto total = static_cast<std::int64_t>(std::llround(value * kMsecPerDay));
    std::int64_t days = total / kMsecPerDay;
    std::int64_t msec = total % kMsecPerDay;
    // Integer division truncates toward zero, so a negative rest is pulled back one day: -0.25
    // gives day -1 at 18:00.
    if (msec < 0) {
        msec += kMsecPerDay;
        --days;
    }
    return {days, msec};
}

}  // namespace

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1..12, because kDays is indexed without a check.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

DateTime EncodeDate(int year, int month, int day) {
    // 1899-12-30 encodes as 0, 1900-01-01 as 2.
    return static_cast<DateTime>(DaysFromCivil(year, static_cast<unsigned>(month),
                                               static_cast<unsigned>(day)) -
                                 kEpochOffset);
}

DateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
    const std::int64_t msecOfDay =
        ((static_cast<std::int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + msec;
    return EncodeDate(year, month, day) + static_cast<double>(msecOfDay) / kMsecPerDay;
}

CivilDate DecodeDate(DateTime value) {
    return CivilFromDays(SplitValue(value).days + kEpochOffset);
}

TimeOfDay DecodeTime(DateTime value) {
    std::int64_t msec = SplitValue(value).msecOfDay;
    TimeOfDay t{};
    t.msec = static_cast<int>(msec % 1000);
    msec /= 1000;
    t.second = static_cast<int>(msec % 60);
    msec /= 60;
    t.minute = static_cast<int>(msec % 60);
    t.hour = static_cast<int>(msec / 60);
    return t;
}

int DayOfWeek(DateTime value) {
    // Day 0 (1899-12-30) was a Saturday.
    const std::int64_t days = SplitValue(value).days;
    // Day 0 was a Saturday, so it lands on 6 and returns 7; adding 7 before the last modulo keeps
    // negative days within 0..6.
    const std::int64_t fromSunday = ((days + 6) % 7 + 7) % 7;
    return static_cast<int>(fromSunday) + 1;
}

int WeekdayIndex(DateTime value) {
    // Monday, 2, becomes 0; Sunday, 1, becomes -1 and is mapped to 6.
    const int index = DayOfWeek(value) - 2;
    return index < 0 ? 6 : index;
}

DateTime MoveMonths(DateTime value, int months) {
    const Split split = SplitValue(value);
    CivilDate date = CivilFromDays(split.days + kEpochOffset);
    date.year += months / 12;
    // months % 12 keeps the sign of months, so one year correction suffices: March 2024 moved by
    // -14 gives year 2023, month 1.
    date.month += months % 12;
    if (date.month < 1) {
        --date.year;
        date.month += 12;
    } else if (date.month > 12) {
        ++date.year;
        date.month -= 12;
    }
    // Clamps to the target month's length: 31 January 2024 moved by one month gives 29 February.
    date.day = std::min(date.day, DaysInMonth(date.year, date.month));
    return EncodeDate(date.year, date.month, date.day) +
           static_cast<double>(split.msecOfDay) / kMsecPerDay;
}

DateTime FromUnixTime(std::time_t seconds, int msec) {
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, hence the additions.
    localtime_r(&seconds, &local);
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min, local.tm_sec, msec);
}

}  // namespace velko
