/*
 * Replaces a file so that a reader sees either the old content or the new. Replacement writes into
 * a hidden sibling ".name.pid.counter" made with O_EXCL. Commit syncs, closes and renames that
 * sibling over the target, then syncs the folder; a Replacement never committed unlinks its
 * sibling when destroyed. ParseReplacementName reads such names back, and the other functions
 * read, resolve and check paths around it.
 */
#include "AtomicFile.h"

#include "FileSystem.h"
#include "UniqueFd.h"

#include <atomic>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velko {
namespace {

// "a/b" gives "a", "/b" gives "/", "b" gives ".".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// With no slash, npos + 1 wraps to 0 and the whole path is the name.
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The mode check makes a file with no write bits read-only even for root, whom access alone would
// let write.
bool IsWritable(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) != 0 &&
           ::access(path.c_str(), W_OK) == 0;
}

// Creates a new file for the temporary copy; the name is unique to this
// process and O_EXCL never reuses or follows anything already there.
int CreateTemporary(const std::string& path, std::string& temporary) {
    // Shared by all threads, so two replacements of one path in this process take different names.
    static std::atomic<unsigned> counter = 0;
    // For "/d/x.ini" in process 42 this gives "/d/.x.ini.42.", then 0, 1, … are appended.
    const std::string stem = FolderOf(path) + "/." + NameOf(path) + "." + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = stem + std::to_string(counter++);
        const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // Only a name clash is retried; any other failure returns -1 at once with its errno.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool IsNumber(const std::string& text, std::size_t maxDigits) {
    return !text.empty() && text.size() <= maxDigits && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::optional<ReplacementName> ParseReplacementName(const std::string& name) {
    const std::size_t counterDot = name.rfind('.');
    // ".x.ini.42.0" parses to name "x.ini" and process 42.
    if (name.empty() || name[0] != '.' || counterDot == std::string::npos || counterDot == 0) return std::nullopt;
    const std::size_t pidDot = name.rfind('.', counterDot - 1);
    if (pidDot == std::string::npos || pidDot <= 1) return std::nullopt;  // no name before it
    const std::string pid = name.substr(pidDot + 1, counterDot - pidDot - 1);
    // Process numbers have at most 7 digits on Linux.
    if (!IsNumber(pid, 7) || !IsNumber(name.substr(counterDot + 1), 10)) return std::nullopt;
    // At most 7 digits, so stoi cannot overflow.
    return ReplacementName{name.substr(1, pidDot - 1), static_cast<pid_t>(std::stoi(pid))};
}

FileContent ReadWholeFile(const std::string& path) {
    FileContent result;
    // O_NONBLOCK keeps the open of a FIFO from hanging; anything not regular is refused below.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0) {
        result.state = errno == ENOENT || errno == ENOTDIR ? FileState::Missing : FileState::Unreadable;
        return result;
    }
    struct stat st;
    // Set first, so each early return from here on reports Unreadable.
    result.state = FileState::Unreadable;
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return result;

    // Only a hint: the loop reads until end of file, whatever the size is by then.
    result.bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            // A failed read keeps no partial content.
            result.bytes.clear();
            return result;
        }
        if (got == 0) break;
        result.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    result.state = FileState::Read;
    return result;
}

std::optional<std::string> FollowFileLinks(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        // A path lstat cannot see is returned as it stands.
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        // Links owned by anyone but this user or root are not followed.
        if (st.st_uid != ::geteuid() && st.st_uid != 0) {
            errno = EACCES;
            return std::nullopt;
        }
        // One byte more than lstat reported, so a target that grew since then fills the buffer and
        // is refused.
        std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
        target.resize(static_cast<std::size_t>(length));
        // A relative target is taken from the link's own folder.
        current = target.front() == '/' ? target : FolderOf(current) + "/" + target;
    }
    return std::nullopt;
}

// For an existing file, it must itself be writable. In every case the folder must be writable,
// because the copy is created and renamed there.
bool IsWritableFile(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !IsWritable(path)) return false;
    return IsWritable(FolderOf(path));
}

Replacement::Replacement(const std::string& path, mode_t newMode, bool keepOldMode)
    : path_(path), fd_(CreateTemporary(path, temporary_)) {
    if (fd_ < 0) return;
    struct stat old;
    // lstat, so a link at the path never counts as ours and never passes on its mode.
    const bool oldIsOurs = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) && old.st_uid == ::geteuid();
    mode_t mode = newMode;
    if (oldIsOurs && keepOldMode) {
        // The group first, as changing it may clear set-id bits. Only a group
        // we belong to can be given (root: any); otherwise it stays ours.
        if (::fchown(fd_, static_cast<uid_t>(-1), old.st_gid) != 0) {
        }
        mode = old.st_mode & 07777;
    }
    // On failure fd_ becomes -1 and errno is kept, so Commit fails and the destructor does
    // nothing.
    if (::fchmod(fd_, mode) != 0) {
        const int error = errno;
        ::close(std::exchange(fd_, -1));
        ::unlink(temporary_.c_str());
        errno = error;
    }
}

Replacement::~Replacement() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(temporary_.c_str());
}

bool Replacement::Commit() {
    if (fd_ < 0) return false;
    // error keeps the errno of the first step that failed.
    bool ok = ::fsync(fd_) == 0;
    int error = errno;
    if (::close(std::exchange(fd_, -1)) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary_.c_str(), path_.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    // Unlinking may change errno, so it is restored afterwards.
    if (!ok) {
        ::unlink(temporary_.c_str());
        errno = error;
        return false;
    }
    // Make the rename itself durable; the new content is complete either way.
    UniqueFd folder(OpenFolder(FolderOf(path_)));
    if (folder.Get() >= 0) ::fsync(folder.Get());
    return true;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t newMode) {
    Replacement replacement(path, newMode);
    // Commit runs only after a full write; otherwise the destructor removes the copy.
    return replacement.Fd() >= 0 && WriteAll(replacement.Fd(), bytes) && replacement.Commit();
}

}  // namespace velko
