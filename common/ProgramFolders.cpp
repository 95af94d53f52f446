#include "ProgramFolders.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FolderPath.h"

namespace velko {
namespace {

constexpr std::string_view kAppFolder = "VelkoBackup/";
constexpr std::string_view kHelpDataFolder = "velkobackup/";
constexpr std::string_view kDefaultDataDirs = "/usr/local/share:/usr/share";

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// An XDG base folder: the variable when it holds an absolute path (relative
// ones are invalid and ignored), else its default below the home folder.
std::string BaseFolder(const std::string& variable, const std::string& home,
                       std::string_view defaultBelowHome) {
    if (!variable.empty() && variable.front() == '/') return WithTrailingSlash(variable);
    return WithTrailingSlash(home) + std::string(defaultBelowHome);
}

bool IsBelowUsr(const std::string& folder) {
    return folder.starts_with("/usr/");
}

// Makes the folder (ending in "/") and its missing parents; existing ones stay
// as they are. A failure shows later, when the file or the log cannot be written.
void MakeFolders(const std::string& folder) {
    for (std::size_t end = folder.find('/', 1); end != std::string::npos;
         end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
}

// A folder on the way that may not be searched (another user's data folder)
// means the file is not there, never an error.
bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace

FolderEnvironment ReadFolderEnvironment(const std::string& exeFolder) {
    FolderEnvironment env;
    env.ProgramFolderWritable = access(exeFolder.c_str(), W_OK) == 0;
    env.Home = Variable("HOME");
    if (env.Home.empty()) {
        if (const passwd* user = getpwuid(getuid())) env.Home = user->pw_dir;
    }
    env.ConfigHome = Variable("XDG_CONFIG_HOME");
    env.StateHome = Variable("XDG_STATE_HOME");
    env.DataDirs = Variable("XDG_DATA_DIRS");
    return env;
}

ProgramFolders DecideProgramFolders(const std::string& exeFolder, const FolderEnvironment& env) {
    const std::string folder = WithTrailingSlash(exeFolder);
    if (env.ProgramFolderWritable && !IsBelowUsr(folder)) return {folder, folder + "log/", true};
    return {BaseFolder(env.ConfigHome, env.Home, ".config/") + std::string(kAppFolder),
            BaseFolder(env.StateHome, env.Home, ".local/state/") + std::string(kAppFolder) + "log/",
            false};
}

ProgramFolders LocateProgramFolders(const std::string& exeFolder) {
    return DecideProgramFolders(exeFolder, ReadFolderEnvironment(exeFolder));
}

ProgramFolders PrepareProgramFolders(const std::string& exeFolder) {
    ProgramFolders folders = LocateProgramFolders(exeFolder);
    if (!folders.BesideProgram) {
        MakeFolders(folders.SettingsFolder);
        MakeFolders(folders.LogFolder);
    }
    return folders;
}

std::string FindHelpFile(const std::string& exeFolder, const std::string& fileName,
                         const FolderEnvironment& env) {
    const std::string beside = WithTrailingSlash(exeFolder) + fileName;
    if (Exists(beside)) return beside;
    const std::string_view dataDirs = env.DataDirs.empty() ? kDefaultDataDirs : env.DataDirs;
    for (std::size_t start = 0; start <= dataDirs.size();) {
        std::size_t end = dataDirs.find(':', start);
        if (end == std::string_view::npos) end = dataDirs.size();
        const std::string_view dir = dataDirs.substr(start, end - start);
        if (dir.starts_with('/')) {
            const std::string candidate = WithTrailingSlash(dir) + std::string(kHelpDataFolder) + fileName;
            if (Exists(candidate)) return candidate;
        }
        start = end + 1;
    }
    return beside;
}

// A folder on the way that may not be searched (another user's data folder)
// means the file is not there, never an error.
bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

std::string FindHelpFile(const std::string& exeFolder, const std::string& fileName) {
    return FindHelpFile(exeFolder, fileName, ReadFolderEnvironment(exeFolder));
}

}  // namespace velko
