#include "FileCopy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "CopyRange.h"
#include "FileSystem.h"
#include "UniqueFd.h"

namespace velko {
namespace {

struct ContentResult {
    bool ok;
    FailedSide side;
};

ContentResult CopyContent(int in, int out) {
    if (ioctl(out, FICLONE, in) == 0) return {true, FailedSide::None};
    // To the end of the file as it is now, whatever size it reported: files
    // like /proc ones report 0.
    bool writeFailed = false;
    if (CopyRange(in, nullptr, out, nullptr, UINT64_MAX, &writeFailed) >= 0) return {true, FailedSide::None};
    return {false, writeFailed ? FailedSide::Target : FailedSide::Source};
}

// Times are kept where the target's file system takes them.
void KeepLinkTimes(int targetFolderFd, const char* name, const struct stat& source) {
    const timespec times[2] = {source.st_atim, source.st_mtim};
    utimensat(targetFolderFd, name, times, AT_SYMLINK_NOFOLLOW);
}

CopyResult Failed(FailedSide side, std::int64_t size = 0) {
    return {false, size, errno, side};
}

}  // namespace

CopyResult CopyFileAt(int sourceFolderFd, const char* name, int targetFolderFd) {
    // O_NONBLOCK: should the entry have become a FIFO since it was listed, the
    // open must not wait for a writer; fstat then refuses it.
    UniqueFd in(openat(sourceFolderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (in.Get() < 0 || fstat(in.Get(), &st) != 0) return Failed(FailedSide::Source);
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return Failed(FailedSide::Source);
    }
    const int flags = fcntl(in.Get(), F_GETFL);
    fcntl(in.Get(), F_SETFL, flags & ~O_NONBLOCK);

    UniqueFd out(openat(targetFolderFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.Get() < 0) return Failed(FailedSide::Target, st.st_size);
    const ContentResult content = CopyContent(in.Get(), out.Get());
    CopyResult result{false, st.st_size, errno, content.side};
    if (content.ok) {
        // Bits and times the target's file system cannot hold are left as it has them.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        fchmod(out.Get(), st.st_mode & 07777);
        futimens(out.Get(), times);
        // A delayed write error shows only here.
        if (out.Close()) return {true, st.st_size, 0, FailedSide::None};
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
    KeepLinkTimes(targetFolderFd, name, st);
    return {true, 0, 0, FailedSide::None};
}

CopyResult CopySpecialAt(int sourceFolderFd, const char* name, int targetFolderFd) {
    struct stat st {};
    if (fstatat(sourceFolderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return Failed(FailedSide::Source);
    if (!S_ISFIFO(st.st_mode)) return {true, 0, 0, FailedSide::None};
    if (mkfifoat(targetFolderFd, name, st.st_mode & 07777) != 0) return Failed(FailedSide::Target);
    KeepLinkTimes(targetFolderFd, name, st);
    return {true, 0, 0, FailedSide::None};
}

}  // namespace velko
