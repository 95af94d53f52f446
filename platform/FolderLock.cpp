/*
 * Opens the folder (following links) and reads its device and inode with fstat. It then takes the
 * private lock named from them, and keeps errno when any step fails.
 */
#include "FolderLock.h"

#include <sys/stat.h>

#include <cerrno>

#include "FileSystem.h"
#include "PrivateLock.h"

namespace velko {

FolderLock::FolderLock(const std::string& folder) {
    struct stat st {};
    const UniqueFd folderFd(OpenFolder(folder));
    if (folderFd.Get() < 0 || fstat(folderFd.Get(), &st) != 0) {
        error_ = errno;
        return;
    }
    fd_ = TakePrivateLock("folder-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + ".lock",
                          kLockWait);
    if (!Held()) error_ = errno;
}

}  // namespace velko
