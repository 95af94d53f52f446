#pragma once
// Where both programs keep their files. A program folder that belongs to the
// user (a build folder, a per-user install) holds the settings file and the
// logs beside the programs. A system-wide install cannot be written to, so each
// user's settings and logs go to that user's XDG base folders instead. Both
// programs decide here, the same way, so the monitor reads the file that the
// settings window writes.

#include <string>

namespace velko {

struct ProgramFolders {
    std::string SettingsFolder;  // holds "VelkoBackup.INI"; ends in "/"
    std::string LogFolder;       // ends in "/"
    bool BesideProgram = true;
};

// What the decision reads from the system, gathered in one place so that
// tests can set it.
struct FolderEnvironment {
    bool ProgramFolderWritable = false;
    std::string Home;        // $HOME, else the user's home in the password database
    std::string ConfigHome;  // $XDG_CONFIG_HOME as set, possibly empty
    std::string StateHome;   // $XDG_STATE_HOME as set, possibly empty
    std::string DataDirs;    // $XDG_DATA_DIRS as set, possibly empty
};

FolderEnvironment ReadFolderEnvironment(const std::string& exeFolder);

// Beside the program when its folder is writable and not below /usr, which
// holds installed programs and is never written to at run time (not even by
// root); else $XDG_CONFIG_HOME/VelkoBackup/ and $XDG_STATE_HOME/VelkoBackup/log/.
ProgramFolders DecideProgramFolders(const std::string& exeFolder, const FolderEnvironment& env);

// The decision for the running system.
ProgramFolders LocateProgramFolders(const std::string& exeFolder);
// The same, for the program that writes there: the user's own folders are made
// (mode 0700) when missing. Beside the program nothing is made here; the run
// log makes its folder and reports when it cannot.
ProgramFolders PrepareProgramFolders(const std::string& exeFolder);

// The help file named fileName: beside the program, else in "velkobackup/" of
// the first XDG data folder that has it (the package puts it in /usr/share).
// When there is none, the path beside the program, for the viewer to report.
std::string FindHelpFile(const std::string& exeFolder, const std::string& fileName,
                         const FolderEnvironment& env);
std::string FindHelpFile(const std::string& exeFolder, const std::string& fileName);

}  // namespace velko
