#include "CopyMetadata.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "ExtendedAttributes.h"

namespace velko {
namespace {

// How a destination says that it cannot hold a piece of metadata: exFAT and
// FAT have no owners or xattrs, network shares refuse owners they do not map,
// and an ACL naming a user unknown there is invalid. (ENOTSUP is EOPNOTSUPP.)
bool IsRefusal(int error) {
    return error == EPERM || error == EACCES || error == ENOTSUP || error == EINVAL ||
           error == E2BIG || error == ENOSYS;
}

// A step that did nothing because the destination refused it still succeeds.
bool Done(int result) {
    return result == 0 || IsRefusal(errno);
}

bool CopyAttributes(const Attributes& source, const Attributes& copy) {
    for (const auto& [name, value] : KeptAttributesOf(source)) {
        if (!Done(copy.Set(name.c_str(), value))) return false;
    }
    return true;
}

enum class Owner { Kept, NotKept, Failed };

// chown takes (uid, gid) and returns 0 or -1 with errno, as fchown does.
template <typename Chown>
Owner KeepOwner(Chown chown, const struct stat& source) {
    if (chown(source.st_uid, source.st_gid) == 0) return Owner::Kept;
    if (!IsRefusal(errno)) return Owner::Failed;
    // The group alone, where the user belongs to it.
    chown(static_cast<uid_t>(-1), source.st_gid);
    return Owner::NotKept;
}

// The source's permission bits, less setuid and setgid on a copy whose owner
// is not the source's: they would lend the copying user's rights.
mode_t ModeOfCopy(const struct stat& source, Owner owner) {
    const mode_t mode = source.st_mode & 07777;
    return owner == Owner::Kept ? mode : mode & ~static_cast<mode_t>(S_ISUID | S_ISGID);
}

}  // namespace

bool KeepMetadata(int sourceFd, int copyFd, const struct stat& source) {
    const Owner owner = KeepOwner([copyFd](uid_t uid, gid_t gid) { return fchown(copyFd, uid, gid); },
                                  source);
    const timespec times[2] = {source.st_atim, source.st_mtim};
    return owner != Owner::Failed && CopyAttributes(Attributes(sourceFd), Attributes(copyFd)) &&
           Done(fchmod(copyFd, ModeOfCopy(source, owner))) && Done(futimens(copyFd, times));
}

bool KeepMetadataAt(int sourceFolderFd, int copyFolderFd, const char* name, const struct stat& source) {
    const Owner owner = KeepOwner(
        [=](uid_t uid, gid_t gid) { return fchownat(copyFolderFd, name, uid, gid, AT_SYMLINK_NOFOLLOW); },
        source);
    if (owner == Owner::Failed) return false;
    // A link has no mode or attributes of its own to keep.
    if (!S_ISLNK(source.st_mode) &&
        !(CopyAttributes(Attributes(sourceFolderFd, name), Attributes(copyFolderFd, name)) &&
          Done(fchmodat(copyFolderFd, name, ModeOfCopy(source, owner), 0))))
        return false;
    const timespec times[2] = {source.st_atim, source.st_mtim};
    return Done(utimensat(copyFolderFd, name, times, AT_SYMLINK_NOFOLLOW));
}

}  // namespace velko
