#pragma once
// Helpers for the archiver tests: call the library as the backup tool does,
// unpack with Debian's lhasa (the outside checker), and compare trees.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "Unlha32Api.h"

extern char** environ;

namespace unlha_test {

namespace fs = std::filesystem;

// The command the backup tool sends for one source.
inline std::string AddCommand(const std::string& archive, const std::string& parent,
                              const std::string& name) {
    return "a -x1 -r2 \"" + archive + "\" \"" + parent + "\" \"" + name + "*\"";
}

inline int32_t RunUnlha(const std::string& commandLine, std::string* report = nullptr) {
    char output[512] = {};
    const int32_t result = Unlha(0, commandLine.c_str(), output, sizeof output);
    if (report) *report = output;
    return result;
}

// Runs a program without a shell; its output goes to outputFile. Returns the exit status.
inline int RunProgram(const std::vector<std::string>& args, const std::string& outputFile = "/dev/null") {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Unpacks the whole archive into folder with lhasa; true when lhasa is content.
inline bool Unpack(const std::string& archive, const std::string& folder) {
    fs::create_directories(folder);
    return RunProgram({"lhasa", "xqfw=" + folder, archive}) == 0;
}

// lhasa's verbose listing (methods, sizes, names), for checks on how members are stored.
inline std::string Listing(const std::string& archive, const velko::TempFolder& scratch) {
    const std::string out = scratch.Path() + "listing.txt";
    RunProgram({"lhasa", "v", archive}, out);
    return velko::ReadFile(out);
}

// Everything that must survive the round trip, by path below the folder: the
// kind, the content or link target, the permission bits and for files the time.
// FIFOs, sockets and devices are not archived and are left out.
inline std::map<std::string, std::string> Describe(const std::string& folder) {
    std::map<std::string, std::string> tree;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string path = it->path().string();
        const std::string relative = fs::relative(it->path(), folder).string();
        struct stat st {};
        lstat(path.c_str(), &st);
        const std::string perms = " mode " + std::to_string(st.st_mode & 07777);
        if (S_ISLNK(st.st_mode)) {
            tree[relative] = "link to " + fs::read_symlink(it->path()).string();
        } else if (S_ISDIR(st.st_mode)) {
            tree[relative] = "folder" + perms;
        } else if (S_ISREG(st.st_mode)) {
            tree[relative] = "file" + perms + " time " + std::to_string(st.st_mtime) + " content " +
                             velko::ReadFile(path);
        }
    }
    return tree;
}

// Compares two descriptions, naming the first difference.
inline std::string FirstDifference(const std::map<std::string, std::string>& expected,
                                   const std::map<std::string, std::string>& actual) {
    for (const auto& [path, what] : expected) {
        const auto found = actual.find(path);
        if (found == actual.end()) return "missing: " + path;
        if (found->second != what) return "differs: " + path + " (" + what.substr(0, 60) + "... / " +
                                          found->second.substr(0, 60) + "...)";
    }
    for (const auto& [path, what] : actual)
        if (!expected.count(path)) return "unexpected: " + path;
    return "";
}

// Files left beside the archive (a new archive that never got its name).
inline std::vector<std::string> Leftovers(const std::string& folder, const std::string& archiveName) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != archiveName && name.rfind(archiveName, 0) == 0) found.push_back(name);
    }
    return found;
}

}  // namespace unlha_test
