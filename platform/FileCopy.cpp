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

bool CopyContent(int in, int out) {
    if (ioctl(out, FICLONE, in) == 0) return true;
    // To the end of the file as it is now, whatever size it reported: files
    // like /proc ones report 0.
    return CopyRange(in, nullptr, out, nullptr, UINT64_MAX) >= 0;
}

bool KeepLinkTimes(int targetFolderFd, const char* name, const struct stat& source) {
    const timespec times[2] = {source.st_atim, source.st_mtim};
    return utimensat(targetFolderFd, name, times, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

CopyResult CopyFileAt(int sourceFolderFd, const char* name, int targetFolderFd) {
    // O_NONBLOCK: should the entry have become a FIFO since it was listed, the
    // open must not wait for a writer; fstat then refuses it.
    UniqueFd in(openat(sourceFolderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (in.Get() < 0 || fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return {false, 0};
    const int flags = fcntl(in.Get(), F_GETFL);
    fcntl(in.Get(), F_SETFL, flags & ~O_NONBLOCK);

    UniqueFd out(openat(targetFolderFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.Get() < 0) return {false, 0};
    const timespec times[2] = {st.st_atim, st.st_mtim};
    const bool ok = CopyContent(in.Get(), out.Get()) &&
                    fchmod(out.Get(), st.st_mode & 07777) == 0 &&
                    futimens(out.Get(), times) == 0 && out.Close();
    if (!ok) unlinkat(targetFolderFd, name, 0);
    return {ok, st.st_size};
}

bool CopyLinkAt(int sourceFolderFd, const char* name, int targetFolderFd) {
    struct stat st {};
    if (fstatat(sourceFolderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
        return false;
    std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = readlinkat(sourceFolderFd, name, target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return false;
    target[static_cast<std::size_t>(n)] = '\0';
    return symlinkat(target.data(), targetFolderFd, name) == 0 &&
           KeepLinkTimes(targetFolderFd, name, st);
}

bool CopySpecialAt(int sourceFolderFd, const char* name, int targetFolderFd) {
    struct stat st {};
    if (fstatat(sourceFolderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISFIFO(st.st_mode)) return true;
    return mkfifoat(targetFolderFd, name, st.st_mode & 07777) == 0 &&
           KeepLinkTimes(targetFolderFd, name, st);
}

}  // namespace velko
