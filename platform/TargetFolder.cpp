#include "TargetFolder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "FileSystem.h"
#include "FolderPath.h"

namespace velko {
namespace {

constexpr mode_t kLevelMode = 0755;

// Why an existing entry cannot be opened as a level: a link or a non-folder
// is told apart from the system's own refusals.
int WhyNotAFolder(int parentFd, const char* name, int openError) {
    struct stat st {};
    if (fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return openError;
    if (S_ISLNK(st.st_mode)) return ELOOP;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    return openError;
}

}  // namespace

UniqueFd MakeFolderAt(int parentFd, const char* name, mode_t mode) {
    const bool made = mkdirat(parentFd, name, mode) == 0;
    if (!made && errno != EEXIST) return UniqueFd();
    UniqueFd folder(OpenFolderAt(parentFd, name));
    if (folder.Get() < 0) {
        errno = WhyNotAFolder(parentFd, name, errno);
        return folder;
    }
    // The umask must not make it more open, nor closed to the users whose
    // copies it holds.
    if (made && fchmod(folder.Get(), mode) != 0) return UniqueFd();
    return folder;
}

TargetFolder MakeTargetFolder(const std::string& destination, const std::string& levels) {
    TargetFolder target;
    std::string path = WithTrailingSlash(destination);
    target.folder = UniqueFd(OpenFolder(path));
    for (std::size_t start = 0; target.folder.Get() >= 0 && start < levels.size();) {
        std::size_t end = levels.find('/', start);
        if (end == std::string::npos) end = levels.size();
        const std::string name = levels.substr(start, end - start);
        path += name + "/";
        target.folder = MakeFolderAt(target.folder.Get(), name.c_str(), kLevelMode);
        start = end + 1;
    }
    if (target.folder.Get() < 0) {
        target.error = errno;
        target.failedPath = path;
    }
    return target;
}

}  // namespace velko
