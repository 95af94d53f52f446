/*
 * Tests the catch-up rule: MissedRun takes the backup settings and the facts at start-up, and
 * returns the latest scheduled minute that the monitor missed, or nothing. Judged by the case
 * names, the facts are the present time, the last run's start and the settings file's save time. A
 * table of cases feeds one parameterised test. Separate tests pin down LatestRunUpTo, the search
 * behind MissedRun.
 */
#include "CatchUp.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "MonitorSchedule.h"
#include "ScheduleSettings.h"

namespace velko {
namespace {

// Thursday 23 May 2024, and the days around it.
DateTime May(int day, int hour, int minute, int second = 0) {
    return EncodeDateTime(2024, 5, day, hour, minute, second);
}

const BackupSettings kDaily0900And1800 = Fixed({"0900", "1800"}, kEveryDay);
// Saved well before every present time used, so the save time never hides a run.
const DateTime kLongAgo = May(1, 0, 0);

// Takes a copy, so the shared kDaily0900And1800 stays switched on for the other cases.
BackupSettings Off(BackupSettings settings) {
    settings.CatchUp = false;
    return settings;
}

struct Case {
    const char* name;
    BackupSettings settings;
    StartFacts facts;
    // std::nullopt where no run is to be made.
    std::optional<DateTime> missed;
};

// googletest prints this name for a failing case instead of the case's bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class MissedRunTest : public ::testing::TestWithParam<Case> {};

TEST_P(MissedRunTest, FindsTheRunToMake) {
    const Case& c = GetParam();
    EXPECT_EQ(MissedRun(c.settings, c.facts), c.missed);
}

// For example, the first case: at 10:00 on the 23rd the latest listed minute not later than now is
// 09:00. Nothing has run since, so 09:00 is returned. A save at exactly 09:00:00 already counts as
// covering the minute.
INSTANTIATE_TEST_SUITE_P(
    Cases, MissedRunTest,
    ::testing::Values(
        Case{"latest minute today, never run", kDaily0900And1800, {May(23, 10, 0), std::nullopt, kLongAgo},
             May(23, 9, 0)},
        Case{"last run before the minute", kDaily0900And1800,
             {May(23, 10, 0), May(22, 18, 0, 1), kLongAgo}, May(23, 9, 0)},
        Case{"last run after the minute, whatever its outcome", kDaily0900And1800,
             {May(23, 10, 0), May(23, 9, 0, 1), kLongAgo}, std::nullopt},
        Case{"last run started by hand after the minute", kDaily0900And1800,
             {May(23, 10, 0), May(23, 9, 30), kLongAgo}, std::nullopt},
        Case{"settings saved after the minute", kDaily0900And1800,
             {May(23, 10, 0), std::nullopt, May(23, 9, 30)}, std::nullopt},
        Case{"settings saved in the same second", kDaily0900And1800,
             {May(23, 10, 0), std::nullopt, May(23, 9, 0)}, std::nullopt},
        Case{"no settings file", kDaily0900And1800, {May(23, 10, 0), std::nullopt, std::nullopt},
             std::nullopt},
        Case{"switched off", Off(kDaily0900And1800), {May(23, 10, 0), std::nullopt, kLongAgo},
             std::nullopt},
        Case{"the present minute has passed too", kDaily0900And1800,
             {May(23, 9, 0, 30), May(22, 18, 0, 1), kLongAgo}, May(23, 9, 0)},
        Case{"before today's first time: yesterday's last", kDaily0900And1800,
             {May(23, 8, 0), May(22, 9, 0, 5), kLongAgo}, May(22, 18, 0)},
        Case{"order of the list does not matter", Fixed({"1800", "0900"}, kEveryDay),
             {May(23, 20, 0), May(23, 9, 0, 5), kLongAgo}, May(23, 18, 0)},
        Case{"weekly: found a week back, the eighth day", Fixed({"1800"}, kThursdayOnly),
             {May(23, 10, 0), May(9, 18, 0, 2), kLongAgo}, May(16, 18, 0)},
        Case{"weekly: the week's run was made", Fixed({"1800"}, kThursdayOnly),
             {May(23, 10, 0), May(16, 18, 0, 2), kLongAgo}, std::nullopt},
        Case{"no backup day", Fixed({"0900"}, kNoDay), {May(23, 10, 0), std::nullopt, kLongAgo},
             std::nullopt},
        Case{"periodic slots", Periodic(9, 30, 3), {May(23, 16, 0), May(23, 12, 30, 4), kLongAgo},
             May(23, 15, 30)},
        Case{"periodic, before the first slot: yesterday's last", Periodic(9, 30, 3),
             {May(23, 9, 0), std::nullopt, kLongAgo}, May(22, 21, 30)}));

// The search covers today and the seven days before it: a weekday whose time
// has not come yet today is found a week back.
TEST(LatestRunUpTo, ReachesTheSameWeekdayAWeekBack) {
    EXPECT_EQ(LatestRunUpTo(Fixed({"0000"}, kThursdayOnly), May(22, 23, 59)), May(16, 0, 0));
    // 23:59 has not come yet on the 23rd, so the search falls back to the previous Thursday.
    EXPECT_EQ(LatestRunUpTo(Fixed({"2359"}, kThursdayOnly), May(23, 23, 58)), May(16, 23, 59));
    EXPECT_EQ(LatestRunUpTo(Fixed({"2359"}, kNoDay), May(23, 23, 58)), std::nullopt);
}

TEST(LatestRunUpTo, TimeThatIsNoTimeIsRefusedAsTheNextRunSearchRefusesIt) {
    // 0900 is listed first and valid, yet the call still throws, so the search does not stop at
    // the first good time.
    EXPECT_THROW(LatestRunUpTo(Fixed({"0900", "2599"}, kEveryDay), May(23, 10, 0)), EConvertError);
}

}  // namespace
}  // namespace velko
