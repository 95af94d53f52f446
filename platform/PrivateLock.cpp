/*
 * Picks the first usable per-user lock folder from candidate bases. It accepts one only if the
 * base belongs to the user or root and the folder is the user's own with no group or other
 * permission bits. It then flocks a file there, polling until the deadline.
 */
#include "PrivateLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>
#include <vector>

namespace velko {
namespace {

constexpr std::chrono::milliseconds kLockPoll{50};

// The folder name below base, made private when missing; accepted only when it
// is a real folder of the user's that nobody else may enter.
UniqueFd OpenPrivateFolder(const std::string& base, const char* name) {
    const UniqueFd baseFd(open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (baseFd.Get() < 0 || fstat(baseFd.Get(), &st) != 0) return UniqueFd();
    // Only a base of the user's own or of root's: another user could move ours away.
    if (st.st_uid != geteuid() && st.st_uid != 0) {
        errno = EPERM;
        return UniqueFd();
    }
    // EEXIST is accepted here, and the checks below decide whether the existing entry will do.
    if (mkdirat(baseFd.Get(), name, 0700) != 0 && errno != EEXIST) return UniqueFd();
    // O_NOFOLLOW refuses a link put in the folder's place.
    UniqueFd folder(openat(baseFd.Get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.Get() < 0 || fstat(folder.Get(), &st) != 0) return UniqueFd();
    if (st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        errno = EPERM;
        return UniqueFd();
    }
    return folder;
}

}  // namespace

UniqueFd OpenPrivateRuntimeFolder() {
    const std::string uid = std::to_string(geteuid());
    std::vector<std::pair<std::string, std::string>> candidates;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        candidates.emplace_back(runtime, "velkobackup");
    }
    // With XDG_RUNTIME_DIR unset, uid 1000 tries /run/user/1000/velkobackup and then
    // /tmp/velkobackup-1000; a relative XDG_RUNTIME_DIR is ignored.
    candidates.emplace_back("/run/user/" + uid, "velkobackup");
    if (geteuid() == 0) candidates.emplace_back("/run", "velkobackup");
    candidates.emplace_back("/tmp", "velkobackup-" + uid);
    int error = ENOENT;
    for (const auto& [base, name] : candidates) {
        UniqueFd folder = OpenPrivateFolder(base, name.c_str());
        if (folder.Get() >= 0) return folder;
        // Each failure overwrites the error, so the caller sees why the last candidate, the one in
        // /tmp, was refused.
        error = errno;
    }
    errno = error;
    return UniqueFd();
}

UniqueFd TakePrivateLock(const std::string& name, std::chrono::milliseconds wait) {
    const UniqueFd folder = OpenPrivateRuntimeFolder();
    if (folder.Get() < 0) return UniqueFd();
    UniqueFd lock(openat(folder.Get(), name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (lock.Get() < 0) return UniqueFd();
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // LOCK_NB with polling keeps the wait bounded; on EINTR the lock is tried again at once,
        // without a deadline check.
        if (flock(lock.Get(), LOCK_EX | LOCK_NB) == 0) return lock;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return UniqueFd();
        // The deadline is checked only after a failed try, so a zero wait still makes one attempt.
        if (std::chrono::steady_clock::now() >= deadline) {
            errno = EWOULDBLOCK;
            return UniqueFd();
        }
        std::this_thread::sleep_for(kLockPoll);
    }
}

}  // namespace velko
