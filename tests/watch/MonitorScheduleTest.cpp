#include "MonitorSchedule.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "DatePattern.h"
#include "FakeClock.h"
#include "ScheduleSettings.h"
#include "TimeCellCases.h"

namespace velko {
namespace {

// Thursday 23 May 2024.
DateTime Thu(int hour, int minute, int second = 0) {
    return EncodeDateTime(2024, 5, 23, hour, minute, second);
}

constexpr DateTime kEarlierRun = 12345.0;  // what NextRunTime held before

struct Case {
    const char* name;
    BackupSettings settings;
    bool fileExists;
    DateTime now;
    bool armed;
    DateTime nextRun;  // kEarlierRun when none is found
    const char* tip;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

const std::string kNoRun = "ERR: Backup可能な曜日がありません";

// Built when the tests are registered, not during static initialisation, where
// the date helpers of another file may not be ready yet.
std::vector<Case> Cases() {
    return {
        {"FirstTimeOfTodayAhead", Fixed({"0900", "1800"}, kEveryDay), true, Thu(8, 59, 30), true,
         Thu(9, 0), "09時 00分にBackupします"},
        {"PresentMinuteIsNotLater", Fixed({"0900", "1800"}, kEveryDay), true, Thu(9, 0, 10), true,
         Thu(18, 0), "18時 00分にBackupします"},
        // Whatever the order of the list, no listed time is skipped over.
        {"EarliestLaterTimeWins", Fixed({"1800", "0900"}, kEveryDay), true, Thu(8, 0), true,
         Thu(9, 0), "09時 00分にBackupします"},
        {"EmptyEntriesAreSkipped", Fixed({"0900", "", "1800"}, kEveryDay), true, Thu(10, 0), true,
         Thu(18, 0), "18時 00分にBackupします"},
        {"AllTenPassed",
         Fixed({"0000", "0100", "0200", "0300", "0400", "0500", "0600", "0700", "0800", "0900"},
               kEveryDay),
         true, Thu(10, 0), true, EncodeDateTime(2024, 5, 24, 0, 0, 0),
         "05/24(金) 00時 00分にBackupします"},
        {"PeriodicLaterSlotToday", Periodic(9, 30, 3), true, Thu(13, 0), true, Thu(15, 30),
         "15時 30分にBackupします"},
        {"PeriodicSecondSlotPastMidnight", Periodic(23, 0, 12), true, Thu(23, 30), true,
         EncodeDateTime(2024, 5, 24, 23, 0, 0), "05/24(金) 23時 00分にBackupします"},
        {"PeriodicNoSlotLeftToday", Periodic(0, 5, 12), true, Thu(13, 0), true,
         EncodeDateTime(2024, 5, 24, 0, 5, 0), "05/24(金) 00時 05分にBackupします"},
        {"NoSettingsFile", Fixed({"0900"}, kEveryDay), false, Thu(8, 0), false, kEarlierRun,
         kNoRun.c_str()},
        {"NoWeekday", Fixed({"0900"}, kNoDay), true, Thu(8, 0), false, kEarlierRun, kNoRun.c_str()},
        {"NoTimeListed", Fixed({}, kEveryDay), true, Thu(8, 0), false, kEarlierRun, kNoRun.c_str()},
        {"OnlyWeekdayPassedGoesToNextWeek", Fixed({"0900"}, kThursdayOnly), true, Thu(10, 0), true,
         EncodeDateTime(2024, 5, 30, 9, 0, 0), "05/30(木) 09時 00分にBackupします"},
        {"AcrossTheYear", Periodic(0, 0, 12), true, EncodeDateTime(2024, 12, 31, 12, 30, 0), true,
         EncodeDateTime(2025, 1, 1, 0, 0, 0), "01/01(水) 00時 00分にBackupします"},
    };
}

class NextRunTest : public ::testing::TestWithParam<Case> {};

TEST_P(NextRunTest, FindsRunAndTip) {
    const Case& c = GetParam();
    FakeClock clock(c.now);
    MonitorSchedule schedule(clock, [&] { return c.fileExists; });
    schedule.Settings = c.settings;
    schedule.NextRunTime = kEarlierRun;
    schedule.Armed = !c.armed;

    EXPECT_EQ(schedule.ComputeNextRun(), c.tip);
    EXPECT_EQ(schedule.Armed, c.armed);
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn:ss", schedule.NextRunTime),
              FormatDateTime("yyyy/mm/dd hh:nn:ss", c.nextRun));
}

INSTANTIATE_TEST_SUITE_P(Cases, NextRunTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// What the settings check accepts is scheduled; what it refuses is reported,
// never skipped silently or rolled over into another date.
TEST(NextRunConversion, TimeCellsAreJudgedAsTheSettingsCheckJudgesThem) {
    for (const TimeCellCase& c : kTimeCellCases) {
        SCOPED_TRACE(c.cell);
        FakeClock clock(Thu(0, 0));
        MonitorSchedule schedule(clock, [] { return true; });
        schedule.Settings = Fixed({"", c.cell}, kEveryDay);
        if (c.fault == TimeCellFault::None) {
            schedule.ComputeNextRun();
            EXPECT_TRUE(schedule.Armed);
            EXPECT_EQ(FormatDateTime("hhnn", schedule.NextRunTime), c.cell);
        } else {
            EXPECT_THROW(schedule.ComputeNextRun(), EConvertError);
            EXPECT_FALSE(schedule.Armed);
        }
    }
}

// A hand-edited time that spells no time fails the conversion; the earlier
// plan is kept unarmed.
TEST(NextRunConversion, TimeThatIsNoTimeIsRefused) {
    for (const char* bad : {"2599", "0960", "2400", "9a00"}) {
        SCOPED_TRACE(bad);
        FakeClock clock(Thu(8, 0));
        MonitorSchedule schedule(clock, [] { return true; });
        schedule.Settings = Fixed({bad, "1000"}, kEveryDay);
        schedule.NextRunTime = kEarlierRun;
        schedule.Armed = true;
        try {
            schedule.ComputeNextRun();
            ADD_FAILURE() << "no conversion error";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.what(), "'2024/05/23 " + std::string(bad, 2) + ":" +
                                        std::string(bad + 2, 2) + "' は日付または時刻ではありません");
        }
        EXPECT_FALSE(schedule.Armed);
        EXPECT_EQ(schedule.NextRunTime, kEarlierRun);
    }
}

// The file's presence and the present minute are asked afresh for each day.
TEST(NextRunConversion, FileRemovedDuringSearchEndsIt) {
    FakeClock clock(Thu(10, 0));
    int asked = 0;
    MonitorSchedule schedule(clock, [&] { return ++asked == 1; });
    schedule.Settings = Fixed({"0900"}, kEveryDay);
    EXPECT_EQ(schedule.ComputeNextRun(), kNoRun);
    EXPECT_EQ(asked, 8);
}

}  // namespace
}  // namespace velko
