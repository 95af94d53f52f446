#pragma once
// Copying one directory entry into another folder, told to fail when the target
// exists. Content, permission bits and times are kept, as `cp -a` keeps them.

#include <cstdint>

namespace velko {

struct CopyResult {
    bool ok;
    std::int64_t size;  // bytes copied, for the progress display
};

// A regular file, through the kernel's fast paths (reflink, copy_file_range)
// where the file systems offer them. A partly written target is removed again.
CopyResult CopyFileAt(int sourceFolderFd, const char* name, int targetFolderFd);
// A symbolic link, as a link; what it points to is never opened.
bool CopyLinkAt(int sourceFolderFd, const char* name, int targetFolderFd);
// A FIFO is made anew; it is never opened. Sockets and devices are left out.
bool CopySpecialAt(int sourceFolderFd, const char* name, int targetFolderFd);

}  // namespace velko
