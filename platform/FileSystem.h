#pragma once
// The few file-system operations the walks need, over POSIX. Symbolic links are
// reported as links and never followed into a folder.

#include <dirent.h>
#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "UniqueFd.h"

namespace velko {

enum class EntryKind {
    Folder,
    File,
    Link,   // a symbolic link, whatever it points to
    Other,  // FIFO, socket or device: never opened for reading
};

struct FolderEntry {
    const char* name;  // valid until the next call of Next
    EntryKind kind;
};

// Lists every entry of one folder, hidden ones included, in the order the file
// system delivers them, skipping "." and "..". Closed when it goes out of scope.
class FolderListing {
public:
    explicit FolderListing(const std::string& folder);
    // Takes over a folder descriptor (from OpenFolderAt); -1 gives a closed listing.
    explicit FolderListing(int folderFd);
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    bool IsOpen() const { return dir_ != nullptr; }
    int Fd() const;
    // False when there are no more entries, or when the listing broke off.
    bool Next(FolderEntry& entry);
    // Why the listing broke off (errno), or 0 when it ended normally.
    int Error() const { return error_; }

private:
    DIR* dir_;
    int error_ = 0;
};

// Opens the subfolder name of parentFd for listing, never through a symbolic
// link; -1 when it cannot be opened.
int OpenFolderAt(int parentFd, const char* name);
// Opens a folder by its path, for listing or syncing; links on the way are
// followed, as a path the user typed may hold one. -1 when it cannot be opened.
int OpenFolder(const std::string& path);

// Opens a folder by its absolute path, refusing a link at every level (errno
// ELOOP or ENOTDIR): for paths the program itself made.
UniqueFd OpenFolderWithoutLinks(const std::string& absolutePath);

// True only for an existing folder (a link to a folder counts, as a path typed
// by the user may go through one).
bool IsExistingFolder(const std::string& path);
bool IsExistingFile(const std::string& path);
// When the file (through links) was last written; none when it cannot be asked.
std::optional<std::time_t> ModificationTime(const std::string& path);
// True when folder is the existing folder ancestor or lies below it. Found by
// going up through "..", so that links and other spellings do not matter.
bool IsSameOrInside(const std::string& folder, const std::string& ancestor);

// Creates one folder whose parent exists, with the mode (less the umask);
// false (errno set) if it exists already or cannot be made.
bool CreateFolder(const std::string& path, mode_t mode);

// Writes all bytes, going on after interrupted or partial writes.
bool WriteAll(int fd, std::string_view bytes);

// Removes a file or a symbolic link (never what the link points to), or an
// empty folder, from an open folder (FolderListing::Fd).
bool DeleteFileAt(int folderFd, const char* name);
bool RemoveFolderAt(int folderFd, const char* name);

}  // namespace velko
