#include "UnchangedCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include "ExtendedAttributes.h"

namespace velko {

bool HasSameMarks(const struct stat& source, const struct stat& copy) {
    return S_ISREG(source.st_mode) && copy.st_mode == source.st_mode && copy.st_size == source.st_size &&
           copy.st_mtim.tv_sec == source.st_mtim.tv_sec && copy.st_mtim.tv_nsec == source.st_mtim.tv_nsec &&
           copy.st_uid == source.st_uid && copy.st_gid == source.st_gid;
}

bool ShareUnchangedCopy(int sourceFolderFd, const struct stat& st, int earlierFolderFd, int targetFolderFd,
                        const char* name) {
    // Only a file that looks like the copy is linked at all: whatever else
    // lies in its place, on a destination others may write to, keeps even its
    // status untouched.
    struct stat earlier {};
    if (fstatat(earlierFolderFd, name, &earlier, AT_SYMLINK_NOFOLLOW) != 0 || !HasSameMarks(st, earlier)) return false;
    if (linkat(earlierFolderFd, name, targetFolderFd, name, 0) != 0) return false;
    struct stat linked {};
    if (fstatat(targetFolderFd, name, &linked, AT_SYMLINK_NOFOLLOW) == 0 && linked.st_dev == earlier.st_dev &&
        linked.st_ino == earlier.st_ino && HasSameMarks(st, linked) &&
        KeptAttributesOf(Attributes(sourceFolderFd, name)) == KeptAttributesOf(Attributes(targetFolderFd, name))) {
        return true;
    }
    unlinkat(targetFolderFd, name, 0);
    return false;
}

}  // namespace velko
