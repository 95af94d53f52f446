#include "UnchangedCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "ExtendedAttributes.h"
#include "UniqueFd.h"

namespace velko {

bool HasSameMarks(const struct stat& source, const struct stat& copy) {
    return S_ISREG(source.st_mode) && copy.st_mode == source.st_mode && copy.st_size == source.st_size &&
           copy.st_mtim.tv_sec == source.st_mtim.tv_sec && copy.st_mtim.tv_nsec == source.st_mtim.tv_nsec &&
           copy.st_uid == source.st_uid && copy.st_gid == source.st_gid;
}

bool LinkUnchangedCopy(int sourceFd, const struct stat& st, int earlierFolderFd, int targetFolderFd,
                       const char* name) {
    // Opened, never through a link, so that the file compared is the file linked.
    const UniqueFd copy(openat(earlierFolderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat copySt {};
    if (copy.Get() < 0 || fstat(copy.Get(), &copySt) != 0 || !HasSameMarks(st, copySt) ||
        KeptAttributesOf(Attributes(sourceFd)) != KeptAttributesOf(Attributes(copy.Get()))) {
        return false;
    }
    const std::string opened = "/proc/self/fd/" + std::to_string(copy.Get());
    return linkat(AT_FDCWD, opened.c_str(), targetFolderFd, name, AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace velko
