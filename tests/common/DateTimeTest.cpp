/*
 * Tests the serial date, a day count from 1899-12-30 whose fraction is the time of day. It checks
 * encoding and decoding, weekday numbering, date validity, and moving by whole months across month
 * ends and year boundaries.
 */
#include <gtest/gtest.h>

#include "DateTime.h"

namespace velko {
namespace {

TEST(DateTime, EpochAndKnownDays) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(2024, 3, 15), 45366.0);
    // The .75 fraction is 18:00, and decoding the date ignores it.
    const CivilDate d = DecodeDate(45366.75);
    EXPECT_EQ(d.year, 2024);
    EXPECT_EQ(d.month, 3);
    EXPECT_EQ(d.day, 15);
}

TEST(DateTime, TimeOfDayRoundsToTheMillisecond) {
    // 09:30:00 must not decode as 09:29:59.999 after floating-point arithmetic.
    const DateTime t = EncodeDateTime(2024, 3, 15, 9, 29, 59) + 1.0 / 86400.0;
    const TimeOfDay time = DecodeTime(t);
    EXPECT_EQ(time.hour, 9);
    EXPECT_EQ(time.minute, 30);
    EXPECT_EQ(time.second, 0);
}

TEST(DateTime, WeekdayNumbers) {
    const DateTime friday = EncodeDate(2024, 3, 15);
    // DayOfWeek counts Sunday as 1, so Friday is 6. WeekdayIndex counts Monday as 0, so Friday is
    // 4 and Sunday is 6.
    EXPECT_EQ(DayOfWeek(friday), 6);
    EXPECT_EQ(WeekdayIndex(friday), 4);
    EXPECT_EQ(WeekdayIndex(EncodeDate(2024, 3, 17)), 6);  // Sunday
    EXPECT_EQ(WeekdayIndex(EncodeDate(2024, 3, 18)), 0);  // Monday
}

TEST(DateTime, ValidDates) {
    EXPECT_TRUE(IsValidDate(2024, 2, 29));
    EXPECT_FALSE(IsValidDate(2023, 2, 29));
    EXPECT_FALSE(IsValidDate(2000, 2, 30));
    EXPECT_TRUE(IsValidDate(2000, 2, 29));
    // 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2000 is divisible
    // by 400 and does.
    EXPECT_FALSE(IsValidDate(1900, 2, 29));
    EXPECT_FALSE(IsValidDate(2024, 13, 1));
    EXPECT_FALSE(IsValidDate(2024, 0, 1));
}

struct MoveCase {
    const char* name;
    CivilDate from;
    int months;
    CivilDate to;
};

class MoveMonthsTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveMonthsTest, KeepsDayUnlessMonthIsShorterAndKeepsTime) {
    const MoveCase& c = GetParam();
    // A fixed afternoon time checks that moving months keeps the time of day as well as the date.
    const DateTime from = EncodeDateTime(c.from.year, c.from.month, c.from.day, 13, 45, 10);
    const DateTime to = MoveMonths(from, c.months);
    const CivilDate d = DecodeDate(to);
    EXPECT_EQ(d.year, c.to.year);
    EXPECT_EQ(d.month, c.to.month);
    EXPECT_EQ(d.day, c.to.day);
    const TimeOfDay t = DecodeTime(to);
    EXPECT_EQ(t.hour * 3600 + t.minute * 60 + t.second, 13 * 3600 + 45 * 60 + 10);
}

// Each case keeps the day or clamps it to the month's end. For example, 31 March 2024 minus one
// month is 29 February. 15 March 2024 minus 99 months, which is 8 years and 3 months, is 15
// December 2015.
INSTANTIATE_TEST_SUITE_P(
    MonthEnds, MoveMonthsTest,
    ::testing::Values(MoveCase{"LeapFebruary", {2024, 3, 31}, -1, {2024, 2, 29}},
                      MoveCase{"ShortApril", {2023, 5, 31}, -1, {2023, 4, 30}},
                      MoveCase{"BackOverYear", {2024, 1, 15}, -13, {2022, 12, 15}},
                      MoveCase{"ToDecember", {2024, 1, 31}, -1, {2023, 12, 31}},
                      MoveCase{"TwelveBack", {2024, 2, 29}, -12, {2023, 2, 28}},
                      MoveCase{"Forward", {2023, 11, 30}, 3, {2024, 2, 29}},
                      MoveCase{"NinetyNine", {2024, 3, 15}, -99, {2015, 12, 15}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velko
