#include "LastRun.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "LogBlock.h"
#include "TempFolder.h"

namespace velko {
namespace {

DateTime At(int year, int month, int day, int hour, int minute, int second) {
    return EncodeDateTime(year, month, day, hour, minute, second);
}

TEST(StampMoment, ReadsBackWhatLogStampWrites) {
    const DateTime moment = At(2024, 2, 29, 23, 59, 58);
    EXPECT_EQ(StampMoment(LogStamp(moment)), moment);
    for (const char* notAMoment : {"", "24/05/23 09:00", "24/05/23 09:00:0x", "24-05-23 09:00:00",
                                   "24/02/30 09:00:00", "24/05/23 24:00:00", "24/13/01 00:00:00",
                                   "24/05/23 09:00:00 "}) {
        EXPECT_EQ(StampMoment(notAMoment), std::nullopt) << notAMoment;
    }
}

// Blocks of runs that overlapped are saved in the order they ended; a refused
// run's block counts as any other; a broken stamp counts for nothing.
TEST(NewestRunStart, LatestStartOfAnyOutcome) {
    const std::vector<std::string> lines = {
        "START=24/05/23 09:00:01", "\tバックアップ正常終了", "END=24/05/23 09:05:00",
        "START=24/05/23 12:30:00", "\t異常終了しました。", "END=24/05/23 12:30:00",
        "START=24/05/23 12:00:00", "\tバックアップ正常終了", "END=24/05/23 12:40:00",
        "START=garbage", "\tSTART=24/05/23 23:00:00", "END=24/05/23 23:59:59"};
    EXPECT_EQ(NewestRunStart(lines), At(2024, 5, 23, 12, 30, 0));
    EXPECT_EQ(NewestRunStart({"END=24/05/23 23:59:59"}), std::nullopt);
}

// This month's log and the one before it, from the month's first day; a log
// of another month or kept aside is not read.
TEST(NewestRunStart, ReadsThisAndThePreviousMonthsLog) {
    TempFolder logs;
    const DateTime firstOfMarch = At(2024, 3, 1, 8, 0, 0);
    EXPECT_EQ(NewestLoggedRunStart(logs.Path(), firstOfMarch), std::nullopt);

    logs.Write("2402.log", "START=24/02/29 12:30:04\r\nEND=24/02/29 12:31:00\r\n");
    logs.Write("2401.log", "START=24/01/31 12:30:04\r\n");
    EXPECT_EQ(NewestLoggedRunStart(logs.Path(), firstOfMarch), At(2024, 2, 29, 12, 30, 4));

    logs.Write("2403.log", "START=24/03/01 07:00:00\n");
    logs.Write("2403-unsaved-42.log", "START=24/03/01 07:59:00\n");
    EXPECT_EQ(NewestLoggedRunStart(logs.Path(), firstOfMarch), At(2024, 3, 1, 7, 0, 0));
    // At the end of March the month before is still February.
    EXPECT_EQ(NewestLoggedRunStart(logs.Path(), At(2024, 3, 31, 8, 0, 0)), At(2024, 3, 1, 7, 0, 0));
    EXPECT_EQ(NewestLoggedRunStart(logs.Path(), At(2024, 4, 1, 8, 0, 0)), At(2024, 3, 1, 7, 0, 0));
    EXPECT_EQ(NewestLoggedRunStart(logs.Path(), At(2024, 5, 1, 8, 0, 0)), std::nullopt);
}

}  // namespace
}  // namespace velko
