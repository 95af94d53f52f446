#include <gtest/gtest.h>

#include "BackupTree.h"

namespace velko {
namespace {

// The weekday test reads yymmdd from the front of a name; years 50..99 are
// taken as 1950..1999.
TEST(IsDeletionWeekday, RealDatesOfMarkedWeekdaysOnly) {
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"240301", true},            // Friday
        {"240301_1200.lzh", true},   // only the first six characters count
        {"240302", false},           // Saturday
        {"240229", false},           // Thursday of a leap year
        {"240230", false},           // no such day
        {"230229", false},           // not a leap year
        {"241301", false},           // no such month
        {"991231", true},            // Friday 31 December 1999
        {"491231", true},            // Friday 31 December 2049
        {"24ab01", false},           // not a number
        {"2403", false},             // too short for a day
        {"", false},
    };
    const RuleSet fridays{std::nullopt, std::nullopt, kFridayOnly};
    RecordingLog log;
    const Retention retention(fridays.ToRules(), log, std::stop_token());
    for (const auto& c : cases) {
        EXPECT_EQ(retention.IsDeletionWeekday(c.text), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace velko
