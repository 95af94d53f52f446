/*
 * Tests for WriteSettings, which saves a BackupSettings record as the [Backup] section of the
 * settings file. Each test gets a fresh scratch folder from the fixture. Most tests write a record
 * and then read it back with ReadToolSettings or read the raw bytes with ReadFile. The tests cover
 * a new file's exact layout, how an existing file's other lines and line breaks are kept, texts
 * that round-trip or are refused, failures that leave the file untouched, and how file modes,
 * owners and links are handled.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SettingsStore.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

namespace velko {
namespace {

using namespace std::string_literals;

// Every field away from both programs' defaults, within its range.
BackupSettings Changed() {
    BackupSettings s;
    s.BackupDays = {true, false, true, false, true, false, false};
    s.DeleteDays = {false, true, false, true, false, true, true};
    s.FixedTimes = false;
    // Ten time cells are written verbatim as TIME00 to TIME09, including cells such as "12" and
    // "abcd" that are not times, so writing does not judge them.
    s.Times = {"0930", "", "2359", "12", "abcd", "", "", "", "", "0000"};
    s.PeriodicHour = 23;
    s.PeriodicMinute = 59;
    s.PeriodicSpan = 12;
    s.CatchUp = false;
    s.UseArchive = true;
    s.DeleteEnabled = true;
    s.DeleteKeep = 150;
    s.DeleteInMonths = true;
    s.ForceDeleteEnabled = true;
    // Written as KILL_VAL=-3, so a negative count must survive the round trip.
    s.ForceDeleteKeep = -3;
    s.ForceDeleteInMonths = true;
    s.ShareUnchanged = false;
    s.Destination = "/srv/バックアップ";
    // Ten slots, FROM00 to FROM09; empty slots and blanks inside a path are written as they are.
    s.Sources = {"/home/u/書類/", "", "/home/u/with blanks inside/", "", "", "", "", "", "", "/x"};
    // Exclusions has twenty slots, EXCL00 to EXCL19; the unset slots are written with empty
    // values.
    s.Exclusions[0] = "*.o";
    s.Exclusions[2] = "/home/*/.cache/";
    s.Exclusions[19] = "[!a-z]*.bak";
    return s;
}

// Names in one folder, not recursive; the tests count them to prove that no extra file is left
// beside the settings file.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
}

class SettingsWrite : public ::testing::Test {
protected:
    // The file named VelkoBackup.INI inside the scratch folder, which is the name the tests create
    // with folder_.Write.
    std::string Path() const { return SettingsFilePath(folder_.Path()); }

    TempFolder folder_;
};

// A new file gets LF line ends, 1 and 0 for flags, and this key order: 7 WEEK, 7 DEL, 1 GO_RND, 10
// TIME, 4 period keys, 4 delete keys, 4 KILL/LINK keys, 1 TO, 10 FROM and 20 EXCL, which makes 68
// keys.
TEST_F(SettingsWrite, FileFromScratchListsTheSectionAndThe68KeysInOrder) {
    WriteSettings(Path(), Changed());
    EXPECT_EQ(ReadFile(Path()),
              "[Backup]\n"
              "WEEK_MON=1\nWEEK_TUE=0\nWEEK_WED=1\nWEEK_THU=0\nWEEK_FRI=1\nWEEK_SAT=0\nWEEK_SUN=0\n"
              "DEL_MON=0\nDEL_TUE=1\nDEL_WED=0\nDEL_THU=1\nDEL_FRI=0\nDEL_SAT=1\nDEL_SUN=1\n"
              "GO_RND=0\n"
              "TIME00=0930\nTIME01=\nTIME02=2359\nTIME03=12\nTIME04=abcd\n"
              "TIME05=\nTIME06=\nTIME07=\nTIME08=\nTIME09=0000\n"
              "TIME_SH=23\nTIME_SM=59\nTIME_SS=12\nCATCHUP=0\n"
              "LHA_USE=1\nDEL_USE=1\nDEL_VAL=150\nDEL_MONTH=1\n"
              "KILL_USE=1\nKILL_VAL=-3\nKILL_MONTH=1\nLINK_USE=0\n"
              "TO=/srv/バックアップ\n"
              "FROM00=/home/u/書類/\nFROM01=\nFROM02=/home/u/with blanks inside/\nFROM03=\n"
              "FROM04=\nFROM05=\nFROM06=\nFROM07=\nFROM08=\nFROM09=/x\n"
              "EXCL00=*.o\nEXCL01=\nEXCL02=/home/*/.cache/\nEXCL03=\nEXCL04=\nEXCL05=\nEXCL06=\n"
              "EXCL07=\nEXCL08=\nEXCL09=\nEXCL10=\nEXCL11=\nEXCL12=\nEXCL13=\nEXCL14=\nEXCL15=\n"
              "EXCL16=\nEXCL17=\nEXCL18=\nEXCL19=[!a-z]*.bak\n");
}

TEST_F(SettingsWrite, RecordReadsBackAsWritten) {
    // The default record is written last, so the file ends up holding BackupSettings{}.
    for (const BackupSettings& record : {Changed(), BackupSettings{}}) {
        WriteSettings(Path(), record);
        EXPECT_EQ(ReadToolSettings(Path()), record);
    }
    // The monitor's reader, given the default file, sees Monday backups on and 1200 as the first
    // time.
    const BackupSettings monitor = ReadMonitorSettings(Path());
    EXPECT_TRUE(monitor.BackupDays[0]);
    EXPECT_EQ(monitor.Times[0], "1200");
}

// A save of what the file holds already leaves the file itself alone; a
// change still replaces it.
TEST_F(SettingsWrite, UnchangedSettingsLeaveTheFileAsItIs) {
    WriteSettings(Path(), Changed());
    struct stat before {};
    ASSERT_EQ(stat(Path().c_str(), &before), 0);
    WriteSettings(Path(), Changed());
    struct stat after {};
    ASSERT_EQ(stat(Path().c_str(), &after), 0);
    // An equal inode number shows that the second, identical save did not replace the file.
    EXPECT_EQ(after.st_ino, before.st_ino);

    BackupSettings changed = Changed();
    changed.DeleteKeep = 7;
    WriteSettings(Path(), changed);
    ASSERT_EQ(stat(Path().c_str(), &after), 0);
    // A different inode shows that the changed save put a new file in place of the old one instead
    // of rewriting it in place.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadToolSettings(Path()), changed);
}

// The old file uses CR LF line ends, a lower-case key with blanks around "=", a quoted value, an
// unknown key, and a TO key in another section.
TEST_F(SettingsWrite, ExistingFileKeepsForeignLinesAndItsLineBreaks) {
    folder_.Write("VelkoBackup.INI",
                  "; my settings\r\n"
                  "[Backup]\r\n"
                  "  week_mon = 0\r\n"
                  "; the destination\r\n"
                  "to=\"/old/\"\r\n"
                  "UNKNOWN=kept\r\n"
                  "\r\n"
                  "[Other]\r\n"
                  "TO=not ours\r\n");
    BackupSettings record;
    record.Destination = "/new/";
    WriteSettings(Path(), record);

    const std::string written = ReadFile(Path());
    // week_mon keeps its case and its spacing and takes the default 1; the quoted to= line becomes
    // to=/new/. The 66 missing keys follow UNKNOWN=kept, starting with WEEK_TUE.
    const std::string head =
        "; my settings\r\n"
        "[Backup]\r\n"
        "  week_mon = 1\r\n"
        "; the destination\r\n"
        "to=/new/\r\n"
        "UNKNOWN=kept\r\n"
        "WEEK_TUE=1\r\n";
    // The added keys end before the blank line, and the [Other] section, including its own TO, is
    // left unchanged.
    const std::string tail =
        "EXCL19=\r\n"
        "\r\n"
        "[Other]\r\n"
        "TO=not ours\r\n";
    EXPECT_EQ(written.substr(0, head.size()), head);
    // This guards the substr below, which would throw if the output were shorter than the tail.
    ASSERT_GE(written.size(), tail.size());
    EXPECT_EQ(written.substr(written.size() - tail.size()), tail);
    // 9 lines of the old file plus the 66 keys it lacked, every one ending in CR LF.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 9 + 66);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\r'), 9 + 66);
    EXPECT_EQ(ReadToolSettings(Path()), record);
}

TEST_F(SettingsWrite, JunkInTheFileIsKept) {
    // The junk is 5 MiB of 0xFE bytes followed by NUL, 0x01 and an unclosed "["; the explicit
    // length 4 keeps the embedded NUL in the string.
    const std::string junk = std::string(5 * 1024 * 1024, '\xfe') + "\n" + std::string("\0\x01[\n", 4);
    folder_.Write("VelkoBackup.INI", "[Backup]\n" + junk);
    WriteSettings(Path(), Changed());
    const std::string written = ReadFile(Path());
    EXPECT_NE(written.find(junk), std::string::npos);
    EXPECT_EQ(ReadToolSettings(Path()), Changed());
}

TEST_F(SettingsWrite, LargeFileIsRewrittenInOnePass) {
    std::string content = "[Backup]\n";
    // 300000 foreign keys; the whole old content must remain as a prefix, with the record's keys
    // added after it.
    for (int i = 0; i < 300000; ++i) content += "KEY" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    folder_.Write("VelkoBackup.INI", content);
    WriteSettings(Path(), Changed());
    const std::string written = ReadFile(Path());
    EXPECT_EQ(written.substr(0, content.size()), content);
    EXPECT_EQ(ReadToolSettings(Path()), Changed());
}

TEST_F(SettingsWrite, ReadOnlyFileOrFolderFailsAndChangesNothing) {
    const std::string old = "[Backup]\nWEEK_MON=0\n";
    const struct {
        const char* name;
        bool fileExists;
        fs::perms fileMode;
        fs::perms folderMode;
    } cases[] = {
        {"read-only file", true, fs::perms(0444), fs::perms(0755)},
        {"file with no write bit", true, fs::perms(0400), fs::perms(0755)},
        {"file in a read-only folder", true, fs::perms(0644), fs::perms(0555)},
        {"no file, read-only folder", false, fs::perms(0644), fs::perms(0555)},
    };
    for (const auto& c : cases) {
        // Each case gets its own folder, so a read-only folder from one case cannot affect the
        // next.
        const TempFolder scratch;
        const std::string path = SettingsFilePath(scratch.Path());
        if (c.fileExists) {
            scratch.Write("VelkoBackup.INI", old);
            fs::permissions(path, c.fileMode);
        }
        fs::permissions(scratch.Path(), c.folderMode);
        try {
            WriteSettings(path, Changed());
            // This is reached only when WriteSettings returns without throwing.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const SettingsWriteError& error) {
            // The message is the path followed by a fixed text.
            EXPECT_STREQ(error.what(), (path + " に書き込めません").c_str()) << c.name;
        }
        // The folder's write bit is restored before the checks and the cleanup.
        fs::permissions(scratch.Path(), fs::perms(0755));
        if (c.fileExists) {
            EXPECT_EQ(ReadFile(path), old) << c.name;
            // A failed write must not change the file's mode or its content, and must not leave a
            // second entry in the folder.
            EXPECT_EQ(fs::status(path).permissions(), c.fileMode) << c.name;
        }
        EXPECT_EQ(FolderEntries(scratch.Path()).size(), c.fileExists ? 1u : 0u) << c.name;
    }
}

TEST_F(SettingsWrite, MissingFolderOrAFolderInPlaceOfTheFileFails) {
    // WriteSettings does not create a missing parent folder, and it does not replace a folder that
    // has the file's name.
    EXPECT_THROW(WriteSettings(folder_.Path() + "gone/VelkoBackup.INI", Changed()), SettingsWriteError);
    folder_.MakeFolder("VelkoBackup.INI");
    EXPECT_THROW(WriteSettings(Path(), Changed()), SettingsWriteError);
    EXPECT_TRUE(fs::is_directory(Path()));
}

// Whatever is saved is read back byte for byte: a folder that the window
// showed is never read back as another one.
TEST_F(SettingsWrite, TextsComeBackAsWritten) {
    // Leading, trailing and tab blanks, paired, half and inner quotes, a lone pair of quotes, a
    // single blank, and 2047 bytes must all come back unchanged.
    for (const std::string& text : {"/media/usb/Backup "s, " /lead"s, "/tab\t"s, "\"/quoted\""s, "'/single'"s,
                                    "\"/half"s, "/in \"side\" quotes"s, "\"\""s, " "s, std::string(2047, 'x')}) {
        BackupSettings record;
        record.Destination = text;
        record.Sources[9] = text;
        WriteSettings(Path(), record);
        EXPECT_EQ(ReadToolSettings(Path()).Destination, text);
        EXPECT_EQ(ReadToolSettings(Path()).Sources[9], text);
    }
}

TEST_F(SettingsWrite, TextThatCannotComeBackIsRefusedBeforeTheFileIsTouched) {
    const std::string old = "[Backup]\nTO=/old/\n";
    folder_.Write("VelkoBackup.INI", old);
    // A line break would add a line such as WEEK_MON=0 to the file. A CR or NUL also cannot be
    // read back, and "/" plus 2047 x is 2048 bytes, one more than the longest text accepted above.
    // Each must throw and leave the old bytes in place.
    for (const std::string& text : {"/a\nWEEK_MON=0"s, "/a\r"s, "/a\0b"s, "/" + std::string(2047, 'x')}) {
        BackupSettings record;
        record.Sources[3] = text;
        EXPECT_THROW(WriteSettings(Path(), record), SettingsWriteError);
        EXPECT_EQ(ReadFile(Path()), old);
    }
}

TEST_F(SettingsWrite, PermissionBitsAreKept) {
    folder_.Write("VelkoBackup.INI", "[Backup]\n");
    // Rewriting the user's own file keeps its 0640 mode, and no leftover file appears.
    fs::permissions(Path(), fs::perms(0640));
    WriteSettings(Path(), Changed());
    EXPECT_EQ(fs::status(Path()).permissions(), fs::perms(0640));
    EXPECT_EQ(FolderEntries(folder_.Path()).size(), 1u);
}

TEST_F(SettingsWrite, LinksStayLinksAndTheirTargetsGetTheContent) {
    // A settings file that is a relative link into another folder.
    const std::string real = folder_.Write("real/VelkoBackup.INI", "; real file\n[Backup]\n");
    folder_.MakeFolder("program");
    const std::string linkedFile = folder_.Path() + "program/VelkoBackup.INI";
    // The relative target resolves against the link's folder, to real/VelkoBackup.INI.
    fs::create_symlink("../real/VelkoBackup.INI", linkedFile);
    WriteSettings(linkedFile, Changed());
    EXPECT_TRUE(fs::is_symlink(linkedFile));
    // 21 bytes are the two lines of the old file, which must stay at its start.
    EXPECT_EQ(ReadFile(real).substr(0, 21), "; real file\n[Backup]\n");
    EXPECT_EQ(ReadToolSettings(real), Changed());
    // Only the link remains in program, so nothing was written beside it.
    EXPECT_EQ(FolderEntries(folder_.Path() + "program").size(), 1u);

    // A program folder reached through a link to a folder.
    const std::string linkedFolder = folder_.Path() + "via";
    fs::create_directory_symlink(folder_.Path() + "real", linkedFolder);
    // The folder is reached through a folder link; the write lands in real.
    WriteSettings(SettingsFilePath(linkedFolder + "/"), BackupSettings{});
    EXPECT_TRUE(fs::is_symlink(linkedFolder));
    EXPECT_EQ(ReadToolSettings(real), BackupSettings{});

    // A dangling link: the file it names is made.
    const std::string dangling = folder_.Path() + "dangling.INI";
    // The relative name is resolved beside the link, so the new file is made.INI in the scratch
    // folder.
    fs::create_symlink("made.INI", dangling);
    WriteSettings(dangling, Changed());
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(ReadToolSettings(folder_.Path() + "made.INI"), Changed());
}

TEST_F(SettingsWrite, ANewFileIsItsUsersAloneWhateverTheUmask) {
    // A umask of 0 removes no bits, so the 0600 result must come from WriteSettings itself.
    const mode_t oldMask = umask(0);
    WriteSettings(Path(), Changed());
    umask(oldMask);
    EXPECT_EQ(fs::status(Path()).permissions(), fs::perms(0600));
}

// Whoever may write in the folder may put a link or a file there: root never
// writes through another user's link, nor leaves its file to that user.
TEST_F(SettingsWrite, AnotherUsersLinkIsNotFollowedNorTheirFileKept) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act for another user";
    // An id other than root's, so the link and the file belong to another user.
    const uid_t nobody = 65534;
    const std::string target = folder_.Write("elsewhere", "not settings\n");
    fs::create_symlink(target, Path());
    // lchown changes the owner of the link itself, not of its target.
    ASSERT_EQ(lchown(Path().c_str(), nobody, nobody), 0);
    EXPECT_THROW(WriteSettings(Path(), Changed()), SettingsWriteError);
    EXPECT_EQ(ReadFile(target), "not settings\n");

    fs::remove(Path());
    folder_.Write("VelkoBackup.INI", "[Backup]\n");
    // The other user owns this file and has made it writable by everyone; after the save, the file
    // belongs to root with mode 0600.
    ASSERT_EQ(chown(Path().c_str(), nobody, nobody), 0);
    fs::permissions(Path(), fs::perms(0666));
    WriteSettings(Path(), Changed());
    struct stat st {};
    ASSERT_EQ(stat(Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(SettingsWrite, LinkLoopFails) {
    const std::string a = folder_.Path() + "a.INI";
    // a.INI and b.INI point at each other, so resolving them never ends; the write must throw.
    fs::create_symlink("b.INI", a);
    fs::create_symlink("a.INI", folder_.Path() + "b.INI");
    EXPECT_THROW(WriteSettings(a, Changed()), SettingsWriteError);
}

}  // namespace
}  // namespace velko
