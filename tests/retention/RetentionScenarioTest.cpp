/*
 * Each scenario builds a destination tree with Build, runs Retention::DeleteOldBackups once with
 * the scenario's RuleSet turned into rules by ToRules, and checks two things: the sorted log
 * equals one DeletedLines entry per expected deletion, and the tree afterwards equals the tree
 * before minus both the logged and the silent removals. A second test runs twice over the same
 * folder to show that a month folder emptied by one run is left for the next run to remove.
 */
#include <gtest/gtest.h>

#include "BackupTree.h"

namespace velko {
namespace {

// One run on 15 March 2024 over a destination built from `tree`: `deleted` are
// the entries that go with a log line each, `removedSilently` the empty month
// folders that go without one. Everything else must stay.
struct Scenario {
    // Shown by PrintTo and used as the test's name suffix, so it must stay a valid gtest name made
    // of letters, digits and underscores.
    const char* name;
    RuleSet rules;
    std::vector<std::string> tree;
    std::vector<std::string> deleted;
    std::vector<std::string> removedSilently;
};

class RetentionScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(RetentionScenario, DeletesExactlyTheSelectedBackups) {
    const Scenario& s = GetParam();
    TempFolder temp;
    Build(temp, "dest", s.tree);
    const std::string destination = temp.Path() + "dest/";
    const std::set<std::string> before = Tree(destination);

    RecordingLog log;
    // A default-constructed std::stop_token has no stop state, so the run is never asked to stop
    // early.
    Retention(s.rules.ToRules(), log, std::stop_token()).DeleteOldBackups(destination);

    // Both sides are compared sorted, so the order in which the run deletes does not matter.
    EXPECT_EQ(log.Sorted(), DeletedLines(destination, s.deleted));
    // Logged and silent removals are merged because both must be gone from the tree, while every
    // other entry of before must remain.
    std::vector<std::string> removed = s.deleted;
    removed.insert(removed.end(), s.removedSilently.begin(), s.removedSilently.end());
    EXPECT_EQ(Tree(destination), Without(before, removed));
}

void PrintTo(const Scenario& s, std::ostream* out) { *out << s.name; }

std::vector<Scenario> Scenarios() {
    const RuleSet kOff{};
    const RuleSet kForced30Days{std::nullopt, DaysBefore(30), {}};                // 240214
    // Fourteen days before 15 March is 1 March, a Friday, so this rule takes 2403/01 and the
    // February Fridays 2, 9, 16 and 23, while 2403/08 stays because it is after the cutoff.
    const RuleSet kOrdinary14Fridays{DaysBefore(14), std::nullopt, kFridayOnly};  // 240301
    const RuleSet kOrdinary14Thursdays{DaysBefore(14), std::nullopt, kThursdayOnly};
    const RuleSet kOrdinary14EveryDay{DaysBefore(14), std::nullopt, kEveryDay};
    // Three months before 15 March is 15 December: the forced rule takes 2311 whole and every
    // December day up to the 15th, whatever its weekday, and the Friday rule still takes 22 and 29
    // December and 5 January, leaving Saturday 6 January.
    const RuleSet kFridaysAndForced3Months{DaysBefore(14), MonthsBefore(3), kFridayOnly};  // 231215
    const RuleSet kBothOn14Days{DaysBefore(14), DaysBefore(14), kEveryDay};
    return {
        {"BothRulesOff", kOff,
         Join({Days("2311", 1, 30), Days("2402", 1, 29), {"2312/", "2403/240301_1200.lzh"}}), {}, {}},
        {"ForcedThirtyDays", kForced30Days,
         Join({Days("2401", {5, 20}), Days("2402", 1, 29), Days("2403", 1, 15),
               {"2402/240214_0800.lzh", "2402/240213_0800.lzh"}}),
         Join({{"2401", "2402/240214_0800.lzh"}, DayFolders("2402", 1, 14)}), {}},
        {"OrdinaryFourteenDaysFridayMarked", kOrdinary14Fridays,
         Join({Days("2402", 1, 29), Days("2403", 1, 15)}),
         Join({{"2403/01"}, DayFolders("2402", {2, 9, 16, 23})}), {}},
        {"OrdinaryFourteenDaysFridayUnmarked", kOrdinary14Thursdays,
         Join({Days("2402", 1, 29), Days("2403", 1, 15)}), DayFolders("2402", {1, 8, 15, 22, 29}), {}},
        {"OrdinaryFridaysAndForcedThreeMonths", kFridaysAndForced3Months,
         Join({Days("2311", {3, 4}), Days("2312", 1, 31), Days("2401", {5, 6})}),
         Join({{"2311", "2401/05"}, DayFolders("2312", 1, 15), DayFolders("2312", {22, 29})}), {}},
        {"EmptyMonthFolderGoesWithoutLine", kOrdinary14Fridays,
         Join({{"2312/"}, Days("2403", {2})}), {}, {"2312"}},
        {"ForeignNamesAreNeverTouched", kBothOn14Days,
         Join({Days("2312", {1}),
               {"abcd/01/a", "0000/01/a", "12345/01/a", "240/01/a", "2401", "9912/01/a",
                "+401/01/a", "$abc/01/a", "0x1f/01/a", " 401/01/a", "2312.old/01/a"}}),
         {"2312"}, {}},
        {"OddDayFolderNamesKeepTheirMonth", kOrdinary14EveryDay,
         {"2312/7/a", "2312/001/a", "2312/+1/a", "2312/x1/a", "2402/30/a", "2402/29/a",
          "2402/1/a"},
         {"2402/29"}, {}},
        {"ForcedRuleTakesOddDaysWithTheMonth", kBothOn14Days,
         {"2402/30/a", "2402/7/a", "2402/001/a"}, {"2402"}, {}},
        {"ArchivesInMonthFolder", kOrdinary14Fridays,
         {"2403/240301_1200.lzh", "2403/240301_1800.LZH", "2403/240301_1200.txt",
          "2403/240301_1200", "2403/240301_1200.lzh.bak", "2402/240229_1200.lzh",
          "2403/01/240301_0900.lzh", "2403/02/240302_0900.lzh"},
         {"2403/240301_1200.lzh", "2403/240301_1800.LZH", "2403/01"}, {}},
        // What a killed archive run left in its day folder goes with the day.
        {"KilledRunsTemporaryGoesWithItsDay", kOrdinary14Fridays,
         {"2403/01/240301_0900.lzh", "2403/01/.240301_0930.lzh.4242.0", "2403/08/.240308_0930.lzh.4242.0"},
         {"2403/01"}, {}},
    };
}

INSTANTIATE_TEST_SUITE_P(RunOnFriday15March2024, RetentionScenario, ::testing::ValuesIn(Scenarios()),
                         [](const auto& info) { return std::string(info.param.name); });

// The first run removes the four Friday day folders of February and leaves 2402/ empty; only the
// second run removes that empty month folder, and it logs nothing for it.
TEST(Retention, MonthEmptiedByOneRunIsRemovedByTheNext) {
    TempFolder temp;
    Build(temp, "dest", Days("2402", {2, 9, 16, 23}));
    const std::string destination = temp.Path() + "dest/";

    const RuleSet fridays{DaysBefore(14), std::nullopt, kFridayOnly};
    RecordingLog first;
    Retention(fridays.ToRules(), first, std::stop_token()).DeleteOldBackups(destination);
    EXPECT_EQ(first.Sorted(), DeletedLines(destination, DayFolders("2402", {2, 9, 16, 23})));
    EXPECT_EQ(Tree(destination), std::set<std::string>{"2402/"});

    RecordingLog second;
    Retention(fridays.ToRules(), second, std::stop_token()).DeleteOldBackups(destination);
    EXPECT_TRUE(second.lines.empty());
    EXPECT_TRUE(Tree(destination).empty());
}

}  // namespace
}  // namespace velko
