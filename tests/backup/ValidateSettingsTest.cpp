/*
 * Tests ValidateSettings, which takes settings and the current moment and returns a SettingsCheck.
 * The check holds the problems found, each a message and the SettingsPlace where the user fixes
 * it, plus the computed cut-off moments. It also tests BackupRun::ValidateAndSave, built through
 * RunFixture with scratch folders, fake windows and a scripted clock. On a failure ValidateAndSave
 * shows the problem and saves nothing; on success it writes the file at SettingsPath and may show
 * a warning. Time-cell and warning messages reach the window's messages, while destination and
 * source problems become tab-prefixed log lines.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "RunFixture.h"
#include "SettingsCheck.h"
#include "TimeCellCases.h"

namespace velko {
namespace {

// A fixed moment keeps the computed cut-offs reproducible.
const DateTime kMarch15 = EncodeDateTime(2024, 3, 15, 10, 0, 0);

// Builds the expected message from the case's cell and fault; None expects no message, and the
// return after the switch covers values outside the enum.
std::string ExpectedMessage(const TimeCellCase& c) {
    switch (c.fault) {
        case TimeCellFault::None: return "";
        case TimeCellFault::Hour: return "[" + std::string(c.cell) + "]時間の設定に誤りがあります。";
        case TimeCellFault::Minute: return "[" + std::string(c.cell) + "]分の設定に誤りがあります。";
    }
    return "";
}

TEST(ValidateSettings, TimeCells) {
    RunFixture f;
    for (const TimeCellCase& c : kTimeCellCases) {
        BackupSettings settings = f.window.settings;
        // The tested cell comes third, after a blank and a valid 1200, so it alone can fail; a
        // blank cell passes.
        settings.Times = {"", "1200", c.cell};
        const SettingsCheck check = ValidateSettings(settings, kMarch15);
        EXPECT_EQ(check.Passed(), c.fault == TimeCellFault::None) << c.cell;
        if (c.fault == TimeCellFault::None) continue;
        ASSERT_EQ(check.problems.size(), 1u) << c.cell;
        EXPECT_EQ(check.problems[0].message, ExpectedMessage(c));
        EXPECT_EQ(check.problems[0].place, SettingsPlace::TimeGrid);
    }
}

// What the check found is shown where the user fixes it, and nothing is saved.
TEST(ValidateSettings, AFailedCheckIsShownAndSavesNothing) {
    RunFixture f;
    // The cell 1260 is expected to give the minute fault's message on the time grid.
    f.window.settings.Times = {"1260"};
    BackupRun& run = f.Start({kMarch15}, false);
    EXPECT_FALSE(run.ValidateAndSave(kMarch15));
    EXPECT_EQ(f.window.messages, std::vector<std::string>{"[1260]分の設定に誤りがあります。"});
    EXPECT_EQ(f.window.places, std::vector<SettingsPlace>{SettingsPlace::TimeGrid});
    // No settings file is written and SettingsSaved is never called.
    EXPECT_FALSE(std::filesystem::exists(run.SettingsPath()));
    EXPECT_EQ(f.window.saved, 0);
}

TEST(ValidateSettings, EmptyTimesAreFineEvenInPeriodicMode) {
    RunFixture f;
    f.window.settings.Times = {};
    f.window.settings.FixedTimes = false;
    EXPECT_TRUE(f.Start({kMarch15}).ValidateAndSave(kMarch15));
}

TEST(ValidateSettings, DestinationAndSources) {
    RunFixture f;
    const std::string file = f.temp.Write("afile", "x");
    const std::string missing = f.temp.Path() + "nope";
    const std::string mail = f.temp.MakeFolder("data/Mail");
    const struct {
        std::string destination;
        std::array<std::string, 10> sources;
        SettingsPlace place;
        std::string message;  // empty: valid
    } cases[] = {
        {"", {f.source}, SettingsPlace::Destination, "バックアップ先のフォルダが存在しません"},
        {file, {f.source}, SettingsPlace::Destination, "バックアップ先のフォルダが存在しません"},
        {f.destination, {f.source, "", mail}, {}, ""},
        {f.destination, {}, {}, ""},
        {f.destination, {missing + "0", "", "", "", "", missing + "5"}, SettingsPlace::SourceGrid,
         "PATH=" + missing + "0バックアップ元のフォルダが存在しません"},
    };
    for (const auto& c : cases) {
        // A fresh fixture per case keeps the log lines and places of one case out of the next.
        RunFixture g;
        g.window.settings.Destination = c.destination;
        g.window.settings.Sources = c.sources;
        BackupRun& run = g.Start({kMarch15});
        EXPECT_EQ(run.ValidateAndSave(kMarch15), c.message.empty()) << c.destination;
        if (c.message.empty()) continue;
        EXPECT_EQ(g.log.Lines(), std::vector<std::string>{"\t" + c.message});
        EXPECT_EQ(g.window.places, std::vector<SettingsPlace>{c.place});
        // Destination and source problems go to the log, not to the window's messages.
        EXPECT_TRUE(g.window.messages.empty());
    }
}

// Two sources of one last folder name would collide in the backup: refused
// when saved, in both modes, naming the second one.
TEST(ValidateSettings, SourcesOfOneNameAreRefused) {
    RunFixture f;
    const std::string other = f.temp.MakeFolder("elsewhere/Docs");
    const std::string docsLower = f.temp.MakeFolder("more/docs");
    for (const bool archive : {false, true}) {
        BackupSettings settings = f.window.settings;
        settings.UseArchive = archive;
        // The problem names other, the later Docs, across the blank row; more/docs alone does not
        // clash with Docs, as the check at the end confirms.
        settings.Sources = {f.source, docsLower, "", other};
        const SettingsCheck check = ValidateSettings(settings, kMarch15);
        ASSERT_FALSE(check.Passed());
        EXPECT_EQ(check.problems[0].message, "PATH=" + other + "バックアップ元のフォルダ名が重複しています");
        EXPECT_EQ(check.problems[0].place, SettingsPlace::SourceGrid);
    }
    BackupSettings distinct = f.window.settings;
    distinct.Sources = {f.source, docsLower};
    EXPECT_TRUE(ValidateSettings(distinct, kMarch15).Passed());
}

// A pattern that cannot be read is named, on the exclusions' grid, after the
// sources have passed; blank rows and good patterns pass.
TEST(ValidateSettings, ExclusionPatterns) {
    RunFixture f;
    const struct {
        const char* pattern;
        const char* message;  // empty: valid
    } cases[] = {
        {"*.o", ""},
        {"  ", ""},
        {"/home/*/.cache/", ""},
        {"file[0-9", "[file[0-9]除外パターンに誤りがあります（[ が閉じていません）。"},
        {"/", "[/]除外パターンに誤りがあります（/ だけでは何も指しません）。"},
        {"a//b", "[a//b]除外パターンに誤りがあります（空のフォルダ名があります）。"},
        {"[z-a]", "[[z-a]]除外パターンに誤りがあります（範囲が逆順です）。"},
        {"a\\", "[a\\]除外パターンに誤りがあります（\\ の後に文字がありません）。"},
        {"say\"hi\"", "[say\"hi\"]除外パターンに誤りがあります（\" は使えません）。"},
    };
    for (const auto& c : cases) {
        BackupSettings settings = f.window.settings;
        // Row 7 shows that any exclusion row is checked; the blank two-space row passes.
        settings.Exclusions[7] = c.pattern;
        const SettingsCheck check = ValidateSettings(settings, kMarch15);
        // *c.message == 0 tests for an empty C string.
        EXPECT_EQ(check.Passed(), *c.message == 0) << c.pattern;
        if (*c.message == 0) continue;
        ASSERT_EQ(check.problems.size(), 1u);
        EXPECT_EQ(check.problems[0].message, c.message);
        EXPECT_EQ(check.problems[0].place, SettingsPlace::ExclusionGrid);
    }
    // The sources are told of first.
    BackupSettings both = f.window.settings;
    both.Exclusions[0] = "/";
    both.Sources[1] = f.temp.Path() + "missing";
    // With both a bad source and a bad pattern, the source problem comes first.
    EXPECT_EQ(ValidateSettings(both, kMarch15).problems.at(0).place, SettingsPlace::SourceGrid);
}

// keep and forceKeep count months when the matching flag is set and days otherwise; warned says
// whether the warning is expected.
struct CutOffCase {
    const char* name;
    DateTime start;
    int keep;
    bool inMonths;
    int forceKeep;
    bool forceInMonths;
    bool warned;
};

TEST(ValidateSettings, CutOffsAndTheUselessRuleWarning) {
    const DateTime march31 = EncodeDateTime(2024, 3, 31, 10, 0, 0);
    // The warning is expected when the ordinary cut-off is not later than the forced one. For
    // example, 14 days back from March 15 is March 1, which is later than the forced February 14,
    // so there is no warning; equal cut-offs do warn.
    const CutOffCase cases[] = {
        {"Ordinary14Forced30", kMarch15, 14, false, 30, false, false},
        {"EqualCutOffs", kMarch15, 14, false, 14, false, true},
        {"ForcedEarlier", kMarch15, 30, false, 14, false, true},
        {"MonthAgainst30DaysAtMonthEnd", march31, 1, true, 30, false, true},
        {"MonthAgainst30DaysMidMonth", kMarch15, 1, true, 30, false, false},
    };
    for (const CutOffCase& c : cases) {
        RunFixture f;
        BackupSettings& s = f.window.settings;
        s.DeleteEnabled = s.ForceDeleteEnabled = true;
        s.DeleteKeep = c.keep;
        s.DeleteInMonths = c.inMonths;
        s.ForceDeleteKeep = c.forceKeep;
        s.ForceDeleteInMonths = c.forceInMonths;
        BackupRun& run = f.Start({c.start}, false);
        EXPECT_TRUE(run.ValidateAndSave(c.start)) << c.name;
        // DateTime minus an int steps back whole days, and MoveMonths steps back months.
        EXPECT_EQ(ValidateSettings(s, c.start).DeleteBefore,
                  c.inMonths ? MoveMonths(c.start, -c.keep) : c.start - c.keep) << c.name;
        EXPECT_EQ(f.window.messages.size(), c.warned ? 1u : 0u) << c.name;
        if (c.warned) {
            EXPECT_EQ(f.window.messages[0],
                      "警告：「削除対象」が有効にならないような「強制削除」設定になってます");
        }
        // The warning stops nothing: the settings are saved.
        EXPECT_TRUE(std::filesystem::exists(run.SettingsPath())) << c.name;
        // The warning names no settings place.
        EXPECT_TRUE(f.window.places.empty());
    }
}

TEST(ValidateSettings, OnlyOneRuleOnNeverWarns) {
    RunFixture f;
    f.window.settings.ForceDeleteEnabled = true;
    f.window.settings.ForceDeleteKeep = 1;
    BackupRun& run = f.Start({kMarch15}, false);
    EXPECT_TRUE(run.ValidateAndSave(kMarch15));
    // With only the forced rule on, its cut-off is one day back and no warning is shown.
    EXPECT_EQ(ValidateSettings(f.window.settings, kMarch15).ForceDeleteBefore, kMarch15 - 1);
    EXPECT_TRUE(f.window.messages.empty());
}

}  // namespace
}  // namespace velko
