#include "LogBlock.h"

#include <gtest/gtest.h>

#include <string>

#include "BlockNotice.h"

namespace velko {
namespace {

// Whatever bytes a path holds, its detail line stays one line, and the bytes
// that are no control characters (UTF-8 names included) stay as they are.
TEST(LogBlock, DetailLinesEscapeControlCharacters) {
    struct Case {
        std::string text;
        std::string line;
    };
    const Case cases[] = {
        {"/src/表 ソ.txt", "\t/src/表 ソ.txt"},
        {"/src/a\nb をコピーできません: Permission denied", "\t/src/a\\nb をコピーできません: Permission denied"},
        {"a\rb\tc", "\ta\\rb\\tc"},
        {std::string("a\x01" "b\x7F" "c\x1F", 6), "\ta\\x01b\\x7Fc\\x1F"},
        {std::string("nul\0byte", 8), "\tnul\\x00byte"},
        {"back\\slash", "\tback\\slash"},
    };
    for (const Case& c : cases) EXPECT_EQ(DetailLine(c.text), c.line);
}

// The monitor reads back what the run wrote: a failure naming a file whose
// name holds a line break is one reason line, not half of one.
// Thousands grouped, megabytes of 1,000,000 bytes with one decimal; the line is
// known again, and a failure line that mentions a copy is not taken for it.
TEST(LogBlock, CopySummaryIsWrittenAndRecognised) {
    EXPECT_EQ(CopySummary(0, 0, 0), "コピー 0 件 (0.0 MB)、共有 0 件");
    EXPECT_EQ(CopySummary(1204, 52'345'678, 18796), "コピー 1,204 件 (52.3 MB)、共有 18,796 件");
    EXPECT_EQ(CopySummary(1'000'000, 1'234'567'890'123, 999), "コピー 1,000,000 件 (1234567.9 MB)、共有 999 件");
    EXPECT_TRUE(IsCopySummary(CopySummary(1204, 52'345'678, 18796)));
    EXPECT_FALSE(IsCopySummary("コピー 1 件.txt をコピーできません: Permission denied"));
}

TEST(LogBlock, ANoticeReadsBackTheEscapedReason) {
    const DateTime start = EncodeDateTime(2024, 5, 23, 9, 0, 0);
    const std::vector<std::string> log = {StartLine(start),
                                          DetailLine("/src/bad\nname をコピーできません: Permission denied"),
                                          OutcomeLine(BlockOutcome::Failed), ProcessingTimeLine(1.0 / 86400),
                                          EndLine(start + 1.0 / 86400)};
    EXPECT_EQ(log[0], "START=24/05/23 09:00:00");
    EXPECT_EQ(log[3], "\t処理時間=00:00:01");
    EXPECT_EQ(FailureNotice(log, start),
              "バックアップの作成に失敗しました\n/src/bad\\nname をコピーできません: Permission denied");
}

}  // namespace
}  // namespace velko
