#include "FileCopy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "CopyMetadata.h"
#include "CopyRange.h"
#include "UnchangedCopy.h"
#include "UniqueFd.h"

namespace velko {
namespace {

struct ContentResult {
    bool ok;
    FailedSide side;
};

// Copies a range and tells which side failed. (The side is known only once
// the copy has run, so it must not be read in the same call as the copy.)
ContentResult CopiedRange(int in, off_t* inOffset, int out, off_t* outOffset, std::uint64_t size,
                          const std::stop_token& stop) {
    bool writeFailed = false;
    if (CopyRange(in, inOffset, out, outOffset, size, &writeFailed, stop) >= 0) return {true, FailedSide::None};
    return {false, writeFailed ? FailedSide::Target : FailedSide::Source};
}

// Fewer blocks than its size needs: the file has holes.
bool HasHoles(const struct stat& st) {
    return st.st_blocks * 512 < st.st_size;
}

// Copies the data extents within end only, so that the holes between them
// stay holes.
ContentResult CopyExtents(int in, int out, off_t end, const std::stop_token& stop) {
    for (off_t data = 0; data < end;) {
        data = lseek(in, data, SEEK_DATA);
        if (data < 0) {
            if (errno != ENXIO) return {false, FailedSide::Source};
            break;  // no data after this point: the rest is a hole
        }
        if (data >= end) break;
        off_t hole = lseek(in, data, SEEK_HOLE);
        if (hole < 0) return {false, FailedSide::Source};
        hole = std::min(hole, end);
        off_t inAt = data;
        off_t outAt = data;
        const ContentResult piece =
            CopiedRange(in, &inAt, out, &outAt, static_cast<std::uint64_t>(hole - data), stop);
        if (!piece.ok) return piece;
        data = hole;
    }
    if (ftruncate(out, end) != 0) return {false, FailedSide::Target};
    return {true, FailedSide::None};
}

// Up to the size the file had when it was opened: a file that someone keeps
// extending must not fill the destination, nor keep the run going for ever.
ContentResult CopyContent(int in, int out, const struct stat& st, const std::stop_token& stop) {
    if (ioctl(out, FICLONE, in) == 0) return {true, FailedSide::None};
    if (HasHoles(st)) return CopyExtents(in, out, st.st_size, stop);
    return CopiedRange(in, nullptr, out, nullptr, static_cast<std::uint64_t>(st.st_size), stop);
}

// Its size or modification time moved while it was copied: the copy may hold
// some of the old content and some of the new.
bool ChangedSince(int fd, const struct stat& before) {
    struct stat now {};
    return fstat(fd, &now) == 0 &&
           (now.st_size != before.st_size || now.st_mtim.tv_sec != before.st_mtim.tv_sec ||
            now.st_mtim.tv_nsec != before.st_mtim.tv_nsec);
}

// False, with errno EINVAL, for anything but a regular file.
bool IsRegular(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return true;
    errno = EINVAL;
    return false;
}

CopyResult Failed(FailedSide side, std::int64_t size = 0) {
    return {false, size, errno, side};
}

const CopyResult kCopied{true, 0, 0, FailedSide::None};

// A new link or FIFO takes its source's metadata; one that cannot is not left
// behind, as a file that failed is not.
CopyResult Finished(int sourceFolderFd, int targetFolderFd, const char* name, const struct stat& st) {
    if (KeepMetadataAt(sourceFolderFd, targetFolderFd, name, st)) return kCopied;
    const CopyResult failed = Failed(FailedSide::Target);
    unlinkat(targetFolderFd, name, 0);
    return failed;
}

}  // namespace

CopyResult CopyFileAt(int sourceFolderFd, const char* name, int targetFolderFd, HardLinks& links,
                      int earlierFolderFd, std::stop_token stop) {
    // Looked at by name first: a file that is shared is never opened.
    struct stat st {};
    if (fstatat(sourceFolderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !IsRegular(st)) {
        return Failed(FailedSide::Source);
    }
    const std::unique_lock guard = links.Guard(st);
    CopyResult linked{true, 0, 0, FailedSide::None};  // nothing written
    if (links.LinkToEarlierCopy(st, targetFolderFd, name, linked.shared)) return linked;
    if (earlierFolderFd >= 0 && ShareUnchangedCopy(sourceFolderFd, st, earlierFolderFd, targetFolderFd, name)) {
        links.Remember(st, targetFolderFd, name, true);
        linked.shared = true;
        return linked;
    }

    // O_NONBLOCK: should the entry have become a FIFO since it was looked at,
    // the open must not wait for a writer; fstat then refuses it.
    UniqueFd in(openat(sourceFolderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (in.Get() < 0 || fstat(in.Get(), &opened) != 0 || !IsRegular(opened)) return Failed(FailedSide::Source);
    // Replaced since it was looked at: copied as the file it is now, never
    // noted as a further name of the file that was there.
    const bool replaced = opened.st_dev != st.st_dev || opened.st_ino != st.st_ino;
    const int flags = fcntl(in.Get(), F_GETFL);
    fcntl(in.Get(), F_SETFL, flags & ~O_NONBLOCK);

    UniqueFd out(openat(targetFolderFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.Get() < 0) return Failed(FailedSide::Target, opened.st_size);
    const ContentResult content = CopyContent(in.Get(), out.Get(), opened, stop);
    CopyResult result{false, opened.st_size, errno, content.side};
    if (content.ok) {
        // A delayed write error shows only when the file is closed.
        const bool changed = ChangedSince(in.Get(), opened);
        if (KeepMetadata(in.Get(), out.Get(), opened) && out.Close()) {
            if (!replaced) links.Remember(st, targetFolderFd, name);
            return {true, opened.st_size, 0, FailedSide::None, changed};
        }
        result.error = errno;
        result.side = FailedSide::Target;
    }
    unlinkat(targetFolderFd, name, 0);
    return result;
}

CopyResult CopyLinkAt(int sourceFolderFd, const char* name, int targetFolderFd) {
    struct stat st {};
    if (fstatat(sourceFolderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return Failed(FailedSide::Source);
    std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = readlinkat(sourceFolderFd, name, target.data(), target.size());
    if (n < 0) return Failed(FailedSide::Source);
    if (static_cast<std::size_t>(n) >= target.size()) {
        errno = ENAMETOOLONG;  // it grew since it was looked at
        return Failed(FailedSide::Source);
    }
    target[static_cast<std::size_t>(n)] = '\0';
    if (symlinkat(target.data(), targetFolderFd, name) != 0) return Failed(FailedSide::Target);
    return Finished(sourceFolderFd, targetFolderFd, name, st);
}

CopyResult CopySpecialAt(int sourceFolderFd, const char* name, int targetFolderFd) {
    struct stat st {};
    if (fstatat(sourceFolderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return Failed(FailedSide::Source);
    if (!S_ISFIFO(st.st_mode)) return kCopied;
    // Private until its own owner and mode are set.
    if (mkfifoat(targetFolderFd, name, 0600) != 0) return Failed(FailedSide::Target);
    return Finished(sourceFolderFd, targetFolderFd, name, st);
}

}  // namespace velko
