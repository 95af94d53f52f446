#pragma once
// Whole-file reading and replacement for small files that other processes read
// at any moment: a file is replaced by renaming a complete new one over it, so
// that nobody ever sees it half written.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace velko {

enum class FileState {
    Missing,     // no such file
    Read,        // a regular file, read whole
    Unreadable,  // there, but not readable, or not a regular file (folder, FIFO, device)
};

struct FileContent {
    FileState state = FileState::Missing;
    std::string bytes;
};

// Reads a regular file whole. Never opens a FIFO or device for reading (that
// could block forever).
FileContent ReadWholeFile(const std::string& path);

// The file that a path names once its symbolic links are followed (the final
// target may not exist yet). A link is followed only when it belongs to the
// user we run as or to root, as the kernel's protected links rule has it:
// anyone who may write in a folder could put one there. Nothing (errno set)
// for a link loop or another user's link.
std::optional<std::string> FollowFileLinks(const std::string& path);

// False when the file (if it exists) or its folder is read-only: not writable
// for us, or with no write bit at all, which even root then respects.
bool IsWritableFile(const std::string& path);

// A new file beside the file it is to replace, renamed over it only once it is
// complete and on disk; until then the old file stays whole, and a replacement
// that is never committed is removed again. A file made new gets exactly the
// mode it is given, whatever the umask. It takes an old file's permission bits
// and group only when the old file is ours (and keepOldMode): it is never given
// to another user, who would then own what we wrote. Its name is the old one's,
// hidden, with the writer's process number: ".name.pid.n".
// What a folder entry named as a replacement (".name.pid.n") says: the name
// of the file it replaces and the writer's process number. Nothing for any
// other name.
struct ReplacementName {
    std::string replaces;
    pid_t writer;
};
std::optional<ReplacementName> ParseReplacementName(const std::string& entryName);

class Replacement {
public:
    // Fd() < 0 (errno set) when the new file cannot be made.
    Replacement(const std::string& path, mode_t newMode, bool keepOldMode = true);
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    int Fd() const { return fd_; }
    // Flushes the new file to disk, renames it over the old one and makes the
    // rename durable. False (errno set) when it could not be done; the old
    // file then stays as it was.
    bool Commit();

private:
    std::string path_;
    std::string temporary_;
    int fd_ = -1;
};

// Replaces a file whole with the bytes, through a Replacement (newMode for a
// file made new). On failure the file stays as it was and no temporary file is
// left behind.
bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t newMode);

}  // namespace velko
