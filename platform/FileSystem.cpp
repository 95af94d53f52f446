/*
 * Lists folders and wraps POSIX path calls. FolderListing reads a DIR stream, skips "." and "..",
 * and takes each entry's kind from d_type, or from fstatat without following links where d_type is
 * unknown. When Next returns false, error_ holds the errno, which is 0 at a plain end. The *At
 * helpers name entries relative to an open folder descriptor. OpenFolderWithoutLinks and
 * IsSameOrInside walk the tree by descriptor rather than by path string.
 */
#include "FileSystem.h"

#include "UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>


namespace velko {
namespace {

EntryKind KindFromMode(mode_t mode) {
    if (S_ISDIR(mode)) return EntryKind::Folder;
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISLNK(mode)) return EntryKind::Link;
    return EntryKind::Other;
}

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

FolderListing::FolderListing(const std::string& folder)
    : dir_(opendir(folder.empty() ? "." : folder.c_str())) {}

// On success fdopendir takes over the descriptor; on failure it does not, so the descriptor is
// closed here and the listing owns folderFd either way.
FolderListing::FolderListing(int folderFd) : dir_(folderFd >= 0 ? fdopendir(folderFd) : nullptr) {
    if (folderFd >= 0 && !dir_) close(folderFd);
}

FolderListing::~FolderListing() {
    if (dir_) closedir(dir_);
}

int FolderListing::Fd() const {
    return dir_ ? dirfd(dir_) : -1;
}

bool FolderListing::Next(FolderEntry& entry) {
    if (!dir_) return false;
    for (;;) {
        // readdir returns null both at the end and on an error, so errno is cleared first: 0 left
        // in error_ means the end was reached.
        errno = 0;
        const dirent* d = readdir(dir_);
        if (!d) {
            error_ = errno;
            return false;
        }
        if (IsDotOrDotDot(d->d_name)) continue;
        entry.name = d->d_name;
        switch (d->d_type) {
            case DT_DIR: entry.kind = EntryKind::Folder; break;
            case DT_REG: entry.kind = EntryKind::File; break;
            case DT_LNK: entry.kind = EntryKind::Link; break;
            // Some file systems leave d_type unknown. fstatat then decides, without following a
            // link, and an entry removed in the meantime counts as Other.
            case DT_UNKNOWN: {
                struct stat st {};
                entry.kind = fstatat(dirfd(dir_), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0
                                 ? KindFromMode(st.st_mode)
                                 : EntryKind::Other;
                break;
            }
            default: entry.kind = EntryKind::Other; break;
        }
        return true;
    }
}

int OpenFolderAt(int parentFd, const char* name) {
    return openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int OpenFolder(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

UniqueFd OpenFolderWithoutLinks(const std::string& absolutePath) {
    UniqueFd folder(OpenFolder("/"));
    // start begins at 1 to skip the leading slash, and empty components are skipped. For "/a//b/":
    // "a" is opened, the empty piece at 3 is skipped, "b" is opened, then start is 6 and the loop
    // ends. Each component is opened with O_NOFOLLOW, so a link on the way fails the walk, and the
    // negative descriptor is returned.
    for (std::size_t start = 1; folder.Get() >= 0 && start < absolutePath.size();) {
        std::size_t end = absolutePath.find('/', start);
        if (end == std::string::npos) end = absolutePath.size();
        if (end > start) folder = UniqueFd(OpenFolderAt(folder.Get(), absolutePath.substr(start, end - start).c_str()));
        start = end + 1;
    }
    return folder;
}

bool IsExistingFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Anything that is not a folder counts, FIFOs and devices included. stat follows links, so a
// dangling link is no file.
bool IsExistingFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::optional<std::time_t> ModificationTime(const std::string& path) {
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0) return std::nullopt;
    return st.st_mtim.tv_sec;
}

bool IsSameOrInside(const std::string& folder, const std::string& ancestor) {
    const auto same = [](const struct stat& a, const struct stat& b) {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    };
    struct stat target {};
    if (stat(ancestor.c_str(), &target) != 0) return false;
    // O_PATH needs no read permission on the folder. Each step up opens ".." from the current
    // descriptor, and the match compares device and inode, not names.
    UniqueFd current(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (current.Get() < 0 || fstat(current.Get(), &st) != 0) return false;
    for (;;) {
        if (same(st, target)) return true;
        UniqueFd parent(openat(current.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat above {};
        // The root is its own parent.
        if (parent.Get() < 0 || fstat(parent.Get(), &above) != 0 || same(above, st)) return false;
        current = std::move(parent);
        st = above;
    }
}

bool CreateFolder(const std::string& path, mode_t mode) {
    return mkdir(path.c_str(), mode) == 0;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // A short write is continued with the remaining bytes until all are written.
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool DeleteFileAt(int folderFd, const char* name) {
    return unlinkat(folderFd, name, 0) == 0;
}

bool RemoveFolderAt(int folderFd, const char* name) {
    return unlinkat(folderFd, name, AT_REMOVEDIR) == 0;
}

}  // namespace velko
