/*
 * Checks FormatDateTime on one fixed moment against each date pattern the program uses, and on
 * elapsed times given as fractions of a day. As the cases show, yy, yyyy, mm, dd, ddd, hh, nn and
 * ss are fields, with nn for minutes, and every other character is copied.
 */
#include <gtest/gtest.h>

#include "DatePattern.h"

namespace velko {
namespace {

TEST(DatePattern, EveryPatternInUse) {
    const DateTime t = EncodeDateTime(2024, 5, 2, 7, 8, 9);  // a Thursday
    const struct {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"yymm", "2405"},
        {"yy/mm/dd hh:nn:ss", "24/05/02 07:08:09"},
        {"hh:nn:ss", "07:08:09"},
        {"yymm/dd/", "2405/02/"},
        {"yymm/dd/hhnn/", "2405/02/0708/"},
        {"yymmdd_hhnn", "240502_0708"},
        {"yymmdd_", "240502_"},
        {"dd", "02"},
        {"mm/dd hh:nn:ss", "05/02 07:08:09"},
        {"yyyymmdd", "20240502"},
        {"yyyymmddhhnn", "202405020708"},
        {"mm/dd(ddd) ", "05/02(木) "},
        {"hh", "07"},
        {"nn", "08"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, t), c.expected) << c.pattern;
}

TEST(DatePattern, ElapsedTimesWrapAtADay) {
    // A difference of 25 h 1 min 2 s shows its hours modulo 24.
    EXPECT_EQ(FormatDateTime("hh:nn:ss", (25 * 3600 + 62) / 86400.0), "01:01:02");
    // 83 seconds is 83/86400 of a day, so the output is zero hours, 1 minute and 23 seconds.
    EXPECT_EQ(FormatDateTime("hh:nn:ss", 83 / 86400.0), "00:01:23");
}

}  // namespace
}  // namespace velko
