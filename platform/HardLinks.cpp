/*
 * Links each later name of a regular file with several names to that file's first copy, keyed by
 * the source's device and inode. Remember records where that copy lies, as the folder's
 * kernel-resolved path and the copy's own inode. LinkToEarlierCopy reopens that folder without
 * links and links only while the name still holds that inode.
 */
#include "HardLinks.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>

#include "FileSystem.h"
#include "UniqueFd.h"

namespace velko {
namespace {

bool HasOtherNames(const struct stat& source) {
    return S_ISREG(source.st_mode) && source.st_nlink > 1;
}

}  // namespace

std::unique_lock<std::mutex> HardLinks::Guard(const struct stat& source) {
    if (!HasOtherNames(source)) return {};
    // Files with a single name take no lock, so they never wait on one another.
    return std::unique_lock(guard_);
}

bool HardLinks::LinkToEarlierCopy(const struct stat& source, int copyFolderFd, const char* name,
                                  bool& shared) const {
    if (!HasOtherNames(source)) return false;
    const auto found = copies_.find({source.st_dev, source.st_ino});
    if (found == copies_.end()) return false;
    const Copy& copy = found->second;
    shared = copy.shared;
    // The folders of earlier copies have their sources' owners by now: one of
    // them may have put a link on the way since.
    const UniqueFd folder = OpenFolderWithoutLinks(copy.folder);
    struct stat st {};
    return folder.Get() >= 0 && fstatat(folder.Get(), copy.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           st.st_dev == copy.device && st.st_ino == copy.inode &&
           linkat(folder.Get(), copy.name.c_str(), copyFolderFd, name, 0) == 0;
}

void HardLinks::Remember(const struct stat& source, int copyFolderFd, const char* name, bool shared) {
    if (!HasOtherNames(source)) return;
    char folder[PATH_MAX];
    const std::string fdLink = "/proc/self/fd/" + std::to_string(copyFolderFd);
    // readlink adds no terminator, and a result that fills the buffer may be truncated, so such a
    // result is refused.
    const ssize_t size = readlink(fdLink.c_str(), folder, sizeof folder);
    struct stat copy {};
    if (size <= 0 || static_cast<std::size_t>(size) >= sizeof folder ||
        fstatat(copyFolderFd, name, &copy, AT_SYMLINK_NOFOLLOW) != 0) {
        return;
    }
    // try_emplace keeps an existing entry, so the first copy stays the one that later names link
    // to.
    copies_.try_emplace({source.st_dev, source.st_ino}, Copy{std::string(folder, static_cast<std::size_t>(size)),
                                                             name, copy.st_dev, copy.st_ino, shared});
}

}  // namespace velko
