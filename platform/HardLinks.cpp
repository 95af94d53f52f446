#include "HardLinks.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>

namespace velko {
namespace {

bool HasOtherNames(const struct stat& source) {
    return S_ISREG(source.st_mode) && source.st_nlink > 1;
}

}  // namespace

bool HardLinks::LinkToEarlierCopy(const struct stat& source, int copyFolderFd, const char* name) const {
    if (!HasOtherNames(source)) return false;
    const auto copy = copies_.find({source.st_dev, source.st_ino});
    return copy != copies_.end() && linkat(AT_FDCWD, copy->second.c_str(), copyFolderFd, name, 0) == 0;
}

void HardLinks::Remember(const struct stat& source, int copyFolderFd, const char* name) {
    if (!HasOtherNames(source)) return;
    char folder[PATH_MAX];
    const std::string fdLink = "/proc/self/fd/" + std::to_string(copyFolderFd);
    const ssize_t size = readlink(fdLink.c_str(), folder, sizeof folder);
    if (size <= 0 || static_cast<std::size_t>(size) >= sizeof folder) return;
    copies_.try_emplace({source.st_dev, source.st_ino}, std::string(folder, static_cast<std::size_t>(size)) + "/" + name);
}

}  // namespace velko
