#include "CopyMetadata.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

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

// The extended attributes a copy keeps: the user's own, and the access and
// default ACLs. Security labels and capabilities belong to the system the
// source lives on and are not carried over.
bool IsKeptAttribute(const char* name) {
    return std::strncmp(name, "user.", 5) == 0 || std::strcmp(name, "system.posix_acl_access") == 0 ||
           std::strcmp(name, "system.posix_acl_default") == 0;
}

// One entry's extended attributes, through its descriptor, or through its path
// for an entry that is never opened.
class Attributes {
public:
    explicit Attributes(int fd) : fd_(fd) {}
    explicit Attributes(std::string path) : path_(std::move(path)) {}

    // The names, each ending in a zero byte; none when the entry cannot tell.
    std::string Names() const {
        char small[512];
        ssize_t size = List(small, sizeof small);
        if (size >= 0) return std::string(small, static_cast<std::size_t>(size));
        std::string names;
        while (errno == ERANGE && (size = List(nullptr, 0)) > 0) {
            names.resize(static_cast<std::size_t>(size));
            size = List(names.data(), names.size());
            if (size >= 0) {
                names.resize(static_cast<std::size_t>(size));
                return names;
            }
        }
        return {};
    }

    // The value, or false when it cannot be read (gone since it was listed).
    bool Get(const char* name, std::vector<char>& value) const {
        for (;;) {
            const ssize_t size = fd_ >= 0 ? fgetxattr(fd_, name, nullptr, 0)
                                          : lgetxattr(path_.c_str(), name, nullptr, 0);
            if (size < 0) return false;
            value.resize(static_cast<std::size_t>(size));
            const ssize_t read = fd_ >= 0 ? fgetxattr(fd_, name, value.data(), value.size())
                                          : lgetxattr(path_.c_str(), name, value.data(), value.size());
            if (read >= 0) {
                value.resize(static_cast<std::size_t>(read));
                return true;
            }
            if (errno != ERANGE) return false;  // ERANGE: it grew meanwhile
        }
    }

    int Set(const char* name, const std::vector<char>& value) const {
        return fd_ >= 0 ? fsetxattr(fd_, name, value.data(), value.size(), 0)
                        : lsetxattr(path_.c_str(), name, value.data(), value.size(), 0);
    }

private:
    ssize_t List(char* names, std::size_t size) const {
        return fd_ >= 0 ? flistxattr(fd_, names, size) : llistxattr(path_.c_str(), names, size);
    }

    int fd_ = -1;
    std::string path_;
};

bool CopyAttributes(const Attributes& source, const Attributes& copy) {
    const std::string names = source.Names();
    std::vector<char> value;
    for (const char* name = names.c_str(); name < names.c_str() + names.size(); name += std::strlen(name) + 1) {
        if (!IsKeptAttribute(name) || !source.Get(name, value)) continue;
        if (!Done(copy.Set(name, value))) return false;
    }
    return true;
}

// An entry of an open folder by path, for the calls that have no *at form.
std::string PathIn(int folderFd, const char* name) {
    return "/proc/self/fd/" + std::to_string(folderFd) + "/" + name;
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
        !(CopyAttributes(Attributes(PathIn(sourceFolderFd, name)), Attributes(PathIn(copyFolderFd, name))) &&
          Done(fchmodat(copyFolderFd, name, ModeOfCopy(source, owner), 0))))
        return false;
    const timespec times[2] = {source.st_atim, source.st_mtim};
    return Done(utimensat(copyFolderFd, name, times, AT_SYMLINK_NOFOLLOW));
}

}  // namespace velko
