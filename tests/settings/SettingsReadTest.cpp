/*
 * Tests the two readers of VelkoBackup.INI: ReadToolSettings fills every field of BackupSettings,
 * while ReadMonitorSettings reads only the schedule keys and keeps its own defaults for the rest.
 * Both parse values the same way: names ignore case, quotes are dropped, integers accept a sign
 * and 0x hex, a value out of range or unparsed falls back to that reader's default, and text is
 * cut at 2047 bytes. Junk, huge lines and a folder or FIFO in place of the file give defaults.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "SettingsStore.h"
#include "TempFolder.h"

namespace velko {
namespace {

using namespace std::string_literals;

class SettingsRead : public ::testing::Test {
protected:
    // Each call writes the same file name, so a loop rewrites the one file and every case reads
    // only its own content.
    std::string WriteIni(const std::string& content) { return folder_.Write("VelkoBackup.INI", content); }

    TempFolder folder_;
};

TEST_F(SettingsRead, PathIsTheFileInTheProgramsFolder) {
    EXPECT_EQ(SettingsFilePath("/opt/velko/"), "/opt/velko/VelkoBackup.INI");
}

// The tool's defaults mark every weekday and a noon time; the monitor's mark no weekday and no
// time.
TEST_F(SettingsRead, NoFileGivesEachProgramsDefaultsAndCreatesNothing) {
    const std::string path = SettingsFilePath(folder_.Path());

    const BackupSettings tool = ReadToolSettings(path);
    for (int day = 0; day < 7; ++day) {
        EXPECT_TRUE(tool.BackupDays[day]) << day;
        EXPECT_TRUE(tool.DeleteDays[day]) << day;
    }
    EXPECT_TRUE(tool.FixedTimes);
    EXPECT_EQ(tool.Times[0], "1200");
    for (int i = 1; i < 10; ++i) EXPECT_EQ(tool.Times[i], "") << i;
    EXPECT_EQ(tool.PeriodicHour, 0);
    EXPECT_EQ(tool.PeriodicMinute, 0);
    EXPECT_EQ(tool.PeriodicSpan, 1);
    EXPECT_TRUE(tool.CatchUp);
    EXPECT_FALSE(tool.UseArchive);
    EXPECT_FALSE(tool.DeleteEnabled);
    EXPECT_EQ(tool.DeleteKeep, 14);
    EXPECT_FALSE(tool.DeleteInMonths);
    EXPECT_FALSE(tool.ForceDeleteEnabled);
    EXPECT_EQ(tool.ForceDeleteKeep, 30);
    EXPECT_FALSE(tool.ForceDeleteInMonths);
    EXPECT_TRUE(tool.ShareUnchanged);
    EXPECT_EQ(tool.Destination, "");
    for (int i = 0; i < 10; ++i) EXPECT_EQ(tool.Sources[i], "") << i;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(tool.Exclusions[i], "") << i;

    const BackupSettings monitor = ReadMonitorSettings(path);
    for (int day = 0; day < 7; ++day) EXPECT_FALSE(monitor.BackupDays[day]) << day;
    EXPECT_TRUE(monitor.FixedTimes);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(monitor.Times[i], "") << i;
    EXPECT_EQ(monitor.PeriodicHour, 0);
    EXPECT_EQ(monitor.PeriodicMinute, 0);
    EXPECT_EQ(monitor.PeriodicSpan, 1);
    EXPECT_TRUE(monitor.CatchUp);

    // Reading a missing file must leave it missing.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// An empty value is kept as empty; only a missing TIME00 key takes the default, which is 1200 for
// the tool and empty for the monitor.
TEST_F(SettingsRead, EmptyTimeStaysEmptyOnlyAMissingKeyGivesTheDefault) {
    const std::string empty = WriteIni("[Backup]\nTIME00=\nTO=\n");
    EXPECT_EQ(ReadToolSettings(empty).Times[0], "");
    EXPECT_EQ(ReadMonitorSettings(empty).Times[0], "");

    const std::string missing = WriteIni("[Backup]\nTIME01=0930\n");
    EXPECT_EQ(ReadToolSettings(missing).Times[0], "1200");
    EXPECT_EQ(ReadMonitorSettings(missing).Times[0], "");
    EXPECT_EQ(ReadMonitorSettings(missing).Times[1], "0930");
}

// From the cases, the hour accepts 0 to 23, the minute 0 to 59 and the span 1 to 12; 0x10 reads as
// 16 and blanks around a number are allowed.
TEST_F(SettingsRead, PeriodicValuesOutOfRangeFallBackToTheDefault) {
    const struct {
        const char* line;
        std::int32_t hour, minute, span;
    } cases[] = {
        {"TIME_SH=23", 23, 0, 1},   {"TIME_SH=24", 0, 0, 1},    {"TIME_SH=-1", 0, 0, 1},
        {"TIME_SH=0x10", 16, 0, 1}, {"TIME_SM=59", 0, 59, 1},   {"TIME_SM=60", 0, 0, 1},
        {"TIME_SS=12", 0, 0, 12},   {"TIME_SS=0", 0, 0, 1},     {"TIME_SS=13", 0, 0, 1},
        {"TIME_SS=-2", 0, 0, 1},    {"TIME_SS=abc", 0, 0, 1},   {"TIME_SS= 7 ", 0, 0, 7},
    };
    for (const auto& c : cases) {
        const std::string path = WriteIni("[Backup]\n"s + c.line + "\n");
        for (const BackupSettings& read : {ReadToolSettings(path), ReadMonitorSettings(path)}) {
            EXPECT_EQ(read.PeriodicHour, c.hour) << c.line;
            EXPECT_EQ(read.PeriodicMinute, c.minute) << c.line;
            EXPECT_EQ(read.PeriodicSpan, c.span) << c.line;
        }
    }
}

// A value that parses as an integer sets the flag by being nonzero; anything else leaves the
// reader's default, true for the tool's weekdays and false for the monitor's weekdays and for
// UseArchive.
TEST_F(SettingsRead, FlagIsAnyNonZeroIntegerOtherwiseTheReadingsDefault) {
    const struct {
        const char* value;
        bool tool, monitor;  // WEEK_MON as each program reads it
    } cases[] = {
        {"1", true, true},      {"0", false, false},   {"2", true, true},
        {"0x10", true, true},   {"-1", true, true},    {" 0 ", false, false},
        {"\"0\"", false, false}, {"yes", true, false}, {"", true, false},
        {"1.0", true, false},   {"0x", true, false},
    };
    for (const auto& c : cases) {
        const std::string path = WriteIni("[Backup]\nWEEK_MON="s + c.value + "\nLHA_USE=" + c.value + "\n");
        const BackupSettings tool = ReadToolSettings(path);
        EXPECT_EQ(tool.BackupDays[0], c.tool) << c.value;
        // A flag whose default is false reads like the monitor's weekdays.
        EXPECT_EQ(tool.UseArchive, c.monitor) << c.value;
        EXPECT_EQ(ReadMonitorSettings(path).BackupDays[0], c.monitor) << c.value;
    }
}

// No range check here: 0 and -5 stay, while text, an empty value and 99999999999, which does not
// fit in 32 bits, give the default 14.
TEST_F(SettingsRead, KeepCountsAreTakenAsRead) {
    const struct {
        const char* value;
        std::int32_t expected;
    } cases[] = {
        {"150", 150}, {"0", 0}, {"-5", -5}, {"0x1F", 31}, {"", 14}, {"abc", 14}, {"99999999999", 14},
    };
    for (const auto& c : cases) {
        const std::string path = WriteIni("[Backup]\nDEL_VAL="s + c.value + "\n");
        EXPECT_EQ(ReadToolSettings(path).DeleteKeep, c.expected) << c.value;
    }
}

// A value wrapped in double or single quotes keeps its non-ASCII path bytes once the quotes are
// dropped.
TEST_F(SettingsRead, NamesIgnoreCaseAndBlanksAndQuotesAroundValuesAreDropped) {
    const std::string path = WriteIni(
        "; written by hand\r\n"
        "[backup]\r\n"
        "  week_mon = 0 \r\n"
        "To\t=\t\"/srv/バックアップ/\"\r\n"
        "from00='/home/u/書類/'\r\n"
        "GO_RND=0\r\n");
    const BackupSettings read = ReadToolSettings(path);
    EXPECT_FALSE(read.BackupDays[0]);
    EXPECT_EQ(read.Destination, "/srv/バックアップ/");
    EXPECT_EQ(read.Sources[0], "/home/u/書類/");
    EXPECT_FALSE(read.FixedTimes);
    EXPECT_FALSE(ReadMonitorSettings(path).BackupDays[0]);
}

// The catch-up switch belongs to the schedule: both programs read it.
TEST_F(SettingsRead, CatchUpIsReadByBothPrograms) {
    const std::string path = WriteIni("[Backup]\nCATCHUP=0\n");
    EXPECT_FALSE(ReadToolSettings(path).CatchUp);
    EXPECT_FALSE(ReadMonitorSettings(path).CatchUp);
}

TEST_F(SettingsRead, MonitorLeavesTheKeysItDoesNotUseAtTheirDefaults) {
    const std::string path =
        WriteIni("[Backup]\nDEL_MON=0\nLHA_USE=1\nDEL_VAL=3\nLINK_USE=0\nTO=/x/\nFROM00=/y/\n");
    const BackupSettings monitor = ReadMonitorSettings(path);
    EXPECT_TRUE(monitor.DeleteDays[0]);
    EXPECT_FALSE(monitor.UseArchive);
    EXPECT_EQ(monitor.DeleteKeep, 14);
    EXPECT_TRUE(monitor.ShareUnchanged);
    EXPECT_EQ(monitor.Destination, "");
    EXPECT_EQ(monitor.Sources[0], "");
}

// A value exactly 2047 bytes long is kept whole, and longer ASCII is cut at byte 2047.
TEST_F(SettingsRead, TextIsCutAt2047BytesNeverInsideACharacter) {
    const std::string ascii(3000, 'a');
    // "表" is three bytes; placed at bytes 2045..2047 it would straddle the limit.
    const std::string straddling = std::string(2045, 'b') + "表表";
    const std::string exact(2047, 'c');
    const std::string path =
        WriteIni("[Backup]\nTO=" + ascii + "\nFROM00=" + straddling + "\nFROM01=" + exact + "\n");
    const BackupSettings read = ReadToolSettings(path);
    EXPECT_EQ(read.Destination, std::string(2047, 'a'));
    EXPECT_EQ(read.Sources[0], std::string(2045, 'b'));
    EXPECT_EQ(read.Sources[1], exact);
}

TEST_F(SettingsRead, JunkGivesDefaultsWithoutHarm) {
    std::string binary;
    // A fixed seed and a multiply-add make the same junk bytes on every run, so a failure repeats;
    // each byte is taken from bits 16 to 23 of the state.
    unsigned state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1103515245 + 12345;
        binary.push_back(static_cast<char>(state >> 16));
    }
    const std::string longLine(5 * 1024 * 1024, 'x');
    // The unclosed header opens no section, so the WEEK_MON=0 after it is not read.
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"binary", binary},
        {"binary in the section", "[Backup]\n" + binary},
        {"NUL bytes", "[Backup]\n\0\0\0\nWEEK_MON\0=0\nTIME_SS=\0 5\n"s},
        {"5 MB line without =", "[Backup]\n" + longLine + "\n"},
        {"5 MB key", "[Backup]\n" + longLine + "=0\n"},
        {"5 MB line without a break", "[Backup]\nTIME_SH=" + longLine},
        {"unclosed section", "[Backup\nWEEK_MON=0\n"},
    };
    for (const auto& c : cases) {
        const std::string path = WriteIni(c.content);
        // The tool's result must equal a default-constructed BackupSettings in every field; the
        // monitor is checked on two of its own defaults.
        EXPECT_EQ(ReadToolSettings(path), BackupSettings{}) << c.name;
        const BackupSettings monitor = ReadMonitorSettings(path);
        EXPECT_FALSE(monitor.BackupDays[0]) << c.name;
        EXPECT_EQ(monitor.PeriodicSpan, 1) << c.name;
    }
}

// A 5 MB line of 0xFF bytes does not stop the search; the 5 MB destination is cut to 2047 bytes
// and the key after it is still read.
TEST_F(SettingsRead, KeysAfterJunkAreStillFound) {
    const std::string path = WriteIni("[Backup]\n" + std::string(5 * 1024 * 1024, '\xff') +
                                      "\nWEEK_MON=0\nTO=" + std::string(5 * 1024 * 1024, 'd') + "\nTIME_SS=3\n");
    const BackupSettings read = ReadToolSettings(path);
    EXPECT_FALSE(read.BackupDays[0]);
    EXPECT_EQ(read.Destination.size(), 2047u);
    EXPECT_EQ(read.PeriodicSpan, 3);
}

TEST_F(SettingsRead, FolderOrFifoInPlaceOfTheFileGivesDefaults) {
    const std::string folderPath = folder_.MakeFolder("VelkoBackup.INI");
    // MakeFolder's path ends in a separator, which is cut off so the reader gets the plain name.
    EXPECT_EQ(ReadToolSettings(folderPath.substr(0, folderPath.size() - 1)), BackupSettings{});

    // Opening a FIFO for reading would wait for a writer forever.
    const std::string fifo = folder_.Path() + "fifo.INI";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader must return defaults without blocking on the FIFO.
    EXPECT_EQ(ReadToolSettings(fifo), BackupSettings{});
}

}  // namespace
}  // namespace velko
