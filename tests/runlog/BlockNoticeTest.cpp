/*
 * Checks FailureNotice, which reads a month's log lines and the run's start moment and returns the
 * outcome line of the first block since that start, followed, when there is one, by a reason line.
 * It also checks MonthLogFile, which names a month's log from a folder and a moment. Every case
 * sits behind a failed block from the day before, which must not be picked.
 */
#include "BlockNotice.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace velko {
namespace {

// The run was started at 24/05/23 09:00:00.
const DateTime kStarted = EncodeDateTime(2024, 5, 23, 9, 0, 0);

// An earlier failure of the same month, which must never be reported again.
const std::vector<std::string> kEarlierBlock = {
    "START=24/05/22 09:00:00", "\t/src/old をコピーできません: Permission denied",
    "\tバックアップの作成に失敗しました", "\t処理時間=00:00:01", "END=24/05/22 09:00:01"};

struct Case {
    const char* name;
    std::vector<std::string> runLines;  // after kEarlierBlock
    std::string notice;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

class FailureNoticeTest : public testing::TestWithParam<Case> {};

// The earlier block is put first so that each case also proves a block older than kStarted is
// skipped.
TEST_P(FailureNoticeTest, OutcomeAndFirstReasonOfTheRunsBlock) {
    std::vector<std::string> log = kEarlierBlock;
    log.insert(log.end(), GetParam().runLines.begin(), GetParam().runLines.end());
    EXPECT_EQ(FailureNotice(log, kStarted), GetParam().notice);
}

// The reason is the first failure line of the block: a deletion line, the copy summary and a
// second failure are passed over; with no finished block the notice is the same fixed text as a
// refused run's outcome line.
INSTANTIATE_TEST_SUITE_P(
    Blocks, FailureNoticeTest,
    testing::Values(
        Case{"FailedAfterDeletions",
             {"START=24/05/23 09:00:00", "\t/backup/2403 を削除しました",
              "\t/src/a.txt をコピーできません: No space left on device",
              "\t/src/b.txt をコピーできません: No space left on device",
              "\tバックアップの作成に失敗しました", "\t処理時間=00:00:03",
              "END=24/05/23 09:00:03"},
             "バックアップの作成に失敗しました\n/src/a.txt をコピーできません: No space left on device"},
        Case{"FailedInTheSyncAfterTheCopy",
             {"START=24/05/23 09:00:00", "\tコピー 1,204 件 (52.3 MB)、共有 18,796 件",
              "\t/backup/2405/23/0900/ をディスクに書き込めません: Input/output error",
              "\tバックアップの作成に失敗しました", "\t処理時間=00:00:03", "END=24/05/23 09:00:03"},
             "バックアップの作成に失敗しました\n/backup/2405/23/0900/ をディスクに書き込めません: Input/output error"},
        Case{"Refused",
             {"START=24/05/23 09:00:01", "\t[/nowhere/]が見つかりません",
              "\t異常終了しました。", "END=24/05/23 09:00:01"},
             "異常終了しました。\n[/nowhere/]が見つかりません"},
        Case{"NoReasonLine",
             {"START=24/05/23 09:00:00", "\tバックアップを中断しました", "\t処理時間=00:00:09",
              "END=24/05/23 09:00:09"},
             "バックアップを中断しました"},
        // A run killed before its end leaves an unfinished block or none.
        Case{"UnfinishedBlock", {"START=24/05/23 09:00:00", "\t/backup/2403 を削除しました"},
             "異常終了しました。"},
        Case{"NoBlockSinceTheStart", {}, "異常終了しました。"},
        // A run from the settings window saved later does not hide this one.
        Case{"FirstBlockSinceTheStart",
             {"START=24/05/23 09:00:00", "\tUnlha32.dll が見つかりません。", "\t異常終了しました。",
              "END=24/05/23 09:00:00", "START=24/05/23 09:00:05", "\tバックアップ正常終了",
              "\t処理時間=00:00:01", "END=24/05/23 09:00:06"},
             "異常終了しました。\nUnlha32.dll が見つかりません。"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// May 2024 gives 2405.log, appended straight to the folder, which already ends in a slash.
TEST(MonthLogFile, NamedAfterTheStartMonth) {
    EXPECT_EQ(MonthLogFile("/opt/Velko Backup/log/", kStarted), "/opt/Velko Backup/log/2405.log");
}

}  // namespace
}  // namespace velko
