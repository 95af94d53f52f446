#include "FileCopy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

#include "CopyMetadata.h"
#include "UniqueFd.h"

namespace velko {
namespace {

constexpr off_t kToTheEnd = std::numeric_limits<off_t>::max();

// Copies length bytes from offset to the same offset, or fewer where the file ends.
bool CopyThroughBuffer(int in, int out, off_t offset, off_t length) {
    static thread_local std::vector<char> buffer(1 << 18);
    while (length > 0) {
        const auto wanted = static_cast<std::size_t>(std::min<off_t>(length, static_cast<off_t>(buffer.size())));
        const ssize_t n = pread(in, buffer.data(), wanted, offset);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = pwrite(out, buffer.data() + written, static_cast<std::size_t>(n - written),
                                     offset + written);
            if (w < 0 && errno != EINTR) return false;
            if (w > 0) written += w;
        }
        offset += n;
        length -= n;
    }
    return true;
}

// The same in the kernel, falling back to the buffer between file systems
// that do not offer it.
bool CopyRange(int in, int out, off_t offset, off_t length) {
    while (length > 0) {
        off_t inOffset = offset;
        off_t outOffset = offset;
        const ssize_t n = copy_file_range(in, &inOffset, out, &outOffset,
                                          static_cast<std::size_t>(std::min<off_t>(length, 1 << 30)), 0);
        if (n == 0) return true;
        if (n > 0) {
            offset += n;
            length -= n;
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)
            return CopyThroughBuffer(in, out, offset, length);
        return false;
    }
    return true;
}

// Fewer blocks than its size needs: the file has holes.
bool HasHoles(const struct stat& st) {
    return st.st_blocks * 512 < st.st_size;
}

// Copies the data extents only, so that the holes between them stay holes.
bool CopyExtents(int in, int out) {
    const off_t end = lseek(in, 0, SEEK_END);
    if (end < 0) return false;
    for (off_t data = 0;; ) {
        data = lseek(in, data, SEEK_DATA);
        if (data < 0) {
            if (errno != ENXIO) return false;
            break;  // no data after this point: the rest is a hole
        }
        const off_t hole = lseek(in, data, SEEK_HOLE);
        if (hole < 0 || !CopyRange(in, out, data, hole - data)) return false;
        data = hole;
    }
    return ftruncate(out, end) == 0;
}

bool CopyContent(int in, int out, const struct stat& st) {
    if (st.st_size == 0) return CopyThroughBuffer(in, out, 0, kToTheEnd);  // files like /proc ones report 0
    if (ioctl(out, FICLONE, in) == 0) return true;
    if (HasHoles(st)) return CopyExtents(in, out);
    return CopyRange(in, out, 0, kToTheEnd);
}

bool StatAt(int folderFd, const char* name, struct stat& st) {
    return fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

CopyResult CopyFileAt(int sourceFolderFd, const char* name, int targetFolderFd, HardLinks& links) {
    // O_NONBLOCK: should the entry have become a FIFO since it was listed, the
    // open must not wait for a writer; fstat then refuses it.
    UniqueFd in(openat(sourceFolderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (in.Get() < 0 || fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return {false, 0};
    if (links.LinkToEarlierCopy(st, targetFolderFd, name)) return {true, st.st_size};
    const int flags = fcntl(in.Get(), F_GETFL);
    fcntl(in.Get(), F_SETFL, flags & ~O_NONBLOCK);

    UniqueFd out(openat(targetFolderFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.Get() < 0) return {false, 0};
    const bool ok = CopyContent(in.Get(), out.Get(), st) && KeepMetadata(in.Get(), out.Get(), st) &&
                    out.Close();
    if (ok)
        links.Remember(st, targetFolderFd, name);
    else
        unlinkat(targetFolderFd, name, 0);
    return {ok, st.st_size};
}

bool CopyLinkAt(int sourceFolderFd, const char* name, int targetFolderFd) {
    struct stat st {};
    if (!StatAt(sourceFolderFd, name, st) || !S_ISLNK(st.st_mode)) return false;
    std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = readlinkat(sourceFolderFd, name, target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return false;
    target[static_cast<std::size_t>(n)] = '\0';
    return symlinkat(target.data(), targetFolderFd, name) == 0 &&
           KeepMetadataAt(sourceFolderFd, targetFolderFd, name, st);
}

bool CopySpecialAt(int sourceFolderFd, const char* name, int targetFolderFd) {
    struct stat st {};
    if (!StatAt(sourceFolderFd, name, st)) return false;
    if (!S_ISFIFO(st.st_mode)) return true;
    // Private until its own owner and mode are set.
    return mkfifoat(targetFolderFd, name, 0600) == 0 &&
           KeepMetadataAt(sourceFolderFd, targetFolderFd, name, st);
}

}  // namespace velko
