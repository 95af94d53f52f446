/*
 * Tests where the program keeps its settings, log and help file. DecideProgramFolders is checked
 * as a pure function of the executable's folder and a FolderEnvironment. LocateProgramFolders and
 * PrepareProgramFolders are checked against real XDG variables and a temporary folder: the first
 * makes nothing and the second makes private folders. FindHelpFile is checked over a
 * colon-separated list of data folders.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>

#include "ProgramFolders.h"
#include "TempFolder.h"

namespace velko {
namespace {

// As the cases show, a writable program folder outside /usr/ keeps settings beside the program and
// the log in its log/ subfolder, even for root. Otherwise settings go to VelkoBackup/ under an
// absolute ConfigHome or ~/.config, and the log goes to VelkoBackup/log/ under an absolute
// StateHome or ~/.local/state.
TEST(ProgramFolders, OneRuleForEveryProgramFolder) {
    const struct {
        const char* name;
        const char* exeFolder;
        bool writable;
        const char* home;
        const char* configHome;
        const char* stateHome;
        const char* settingsFolder;
        const char* logFolder;
    } cases[] = {
        {"build folder", "/home/u/src/build/bin/", true, "/home/u", "", "",  //
         "/home/u/src/build/bin/", "/home/u/src/build/bin/log/"},
        {"per-user install, folder without slash", "/home/u/.local/opt/VelkoBackup", true, "/home/u",
         "/x/cfg", "/x/state",  //
         "/home/u/.local/opt/VelkoBackup/", "/home/u/.local/opt/VelkoBackup/log/"},
        {"package, XDG defaults", "/usr/lib/velkobackup/", false, "/home/u", "", "",  //
         "/home/u/.config/VelkoBackup/", "/home/u/.local/state/VelkoBackup/log/"},
        {"package run by root, who may write there", "/usr/lib/velkobackup/", true, "/root/", "", "",
         "/root/.config/VelkoBackup/", "/root/.local/state/VelkoBackup/log/"},
        {"read-only folder, XDG variables set", "/opt/velko/", false, "/home/u", "/x/cfg/", "/x/state",
         "/x/cfg/VelkoBackup/", "/x/state/VelkoBackup/log/"},
        {"relative XDG variables are ignored", "/opt/velko/", false, "/home/u", "cfg", "./state",
         "/home/u/.config/VelkoBackup/", "/home/u/.local/state/VelkoBackup/log/"},
        {"a name that only begins like /usr", "/usrdata/velko/", true, "/home/u", "", "",
         "/usrdata/velko/", "/usrdata/velko/log/"},
    };
    for (const auto& c : cases) {
        FolderEnvironment env;
        env.ProgramFolderWritable = c.writable;
        env.Home = c.home;
        env.ConfigHome = c.configHome;
        env.StateHome = c.stateHome;
        const ProgramFolders folders = DecideProgramFolders(c.exeFolder, env);
        EXPECT_EQ(folders.SettingsFolder, c.settingsFolder) << c.name;
        EXPECT_EQ(folders.LogFolder, c.logFolder) << c.name;
    }
}

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
public:
    // The old value, if any, is kept before being overwritten. Only the name pointer is stored, so
    // the name must outlive the object.
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        // A variable that was unset before the test is unset again rather than left set to an
        // empty value.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // Copying is deleted so that only one object restores the variable.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ProgramFolders, TheWritingProgramMakesTheUsersFoldersPrivate) {
    TempFolder temp;
    const ScopedVariable config("XDG_CONFIG_HOME", temp.Path() + "config");
    const ScopedVariable state("XDG_STATE_HOME", temp.Path() + "deeper/state");
    // A path under /usr/lib/ that does not exist sends both folders to the XDG variables set
    // above.
    const std::string systemFolder = "/usr/lib/velkobackup-absent/";

    const ProgramFolders located = LocateProgramFolders(systemFolder);
    EXPECT_EQ(located.SettingsFolder, temp.Path() + "config/VelkoBackup/");
    EXPECT_FALSE(std::filesystem::exists(located.SettingsFolder)) << "reading makes nothing";

    const ProgramFolders prepared = PrepareProgramFolders(systemFolder);
    // The state variable points two levels below the temporary folder, so preparing must also make
    // the missing parents.
    EXPECT_EQ(prepared.LogFolder, temp.Path() + "deeper/state/VelkoBackup/log/");
    for (const std::string& folder : {prepared.SettingsFolder, prepared.LogFolder}) {
        struct stat info {};
        ASSERT_EQ(stat(folder.c_str(), &info), 0) << folder;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
        // Only the permission and special bits are compared: owner read, write and search, and
        // nothing for group or others.
        EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
    }
}

TEST(ProgramFolders, NothingIsMadeBesideTheProgram) {
    TempFolder temp;
    const std::string program = temp.MakeFolder("program");
    // The temporary program folder is writable and outside /usr/, so settings stay beside it, and
    // preparing does not make its log subfolder.
    const ProgramFolders folders = PrepareProgramFolders(program);
    EXPECT_EQ(folders.SettingsFolder, program);
    EXPECT_FALSE(std::filesystem::exists(folders.LogFolder));
}

TEST(ProgramFolders, HelpBesideTheProgramElseInTheDataFolders) {
    TempFolder temp;
    const std::string withHelp = temp.MakeFolder("with help");
    temp.Write("with help/Velkobackup.HLP", "beside");
    const std::string withoutHelp = temp.MakeFolder("without help");
    temp.MakeFolder("share1/velkobackup");
    const std::string packaged = temp.Write("share2/velkobackup/Velkobackup.HLP", "package");
    // share1 has the velkobackup folder but no help file, so the search must go on to a later
    // entry to find the packaged file.
    const std::string dataDirs = temp.Path() + "share1:relative/share2:" + temp.Path() + "share2/";

    const struct {
        const char* name;
        std::string exeFolder;
        std::string dataDirs;
        std::string expected;
    } cases[] = {
        {"beside the program first", withHelp, dataDirs, withHelp + "Velkobackup.HLP"},
        {"first data folder that has it", withoutHelp, dataDirs, packaged},
        {"none: the path beside the program", withoutHelp, temp.Path() + "share1",
         withoutHelp + "Velkobackup.HLP"},
    };
    for (const auto& c : cases) {
        FolderEnvironment env;
        env.DataDirs = c.dataDirs;
        // When neither place has the file, the path beside the program is returned even though
        // nothing is there.
        EXPECT_EQ(FindHelpFile(c.exeFolder, "Velkobackup.HLP", env), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace velko
