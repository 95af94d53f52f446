#pragma once
// Copying one directory entry into another folder, told to fail when the target
// exists. A copy keeps what `cp -a` keeps: content and holes, permission bits,
// owner and group where permitted, times, xattrs and ACLs (see CopyMetadata.h);
// what the target's file system cannot keep of them (FAT, exFAT) never fails
// the copy.

#include <cstdint>
#include <stop_token>

#include "HardLinks.h"

namespace velko {

// Where a copy failed: reading the source or writing the target.
enum class FailedSide { None, Source, Target };

struct CopyResult {
    bool ok = false;
    std::int64_t size = 0;  // bytes copied, for the progress display
    int error = 0;          // errno of the failure
    FailedSide side = FailedSide::None;
    bool changed = false;   // the file changed while it was copied (the copy is still made)
    bool shared = false;    // linked to an earlier backup's copy instead of written
};

// A regular file, through the kernel's fast paths (reflink, copy_file_range)
// where the file systems offer them, up to the size the file had when it was
// opened; a file with holes keeps them. A further
// name of a file already copied in this run becomes a link to that copy, and
// so does a file unchanged since its copy in earlierFolderFd (the same folder
// of an earlier backup; -1 for none), see UnchangedCopy.h. A partly written
// target is removed again, also when a stop request cuts the copy short
// (ECANCELED).
CopyResult CopyFileAt(int sourceFolderFd, const char* name, int targetFolderFd, HardLinks& links,
                      int earlierFolderFd = -1, std::stop_token stop = {});
// A symbolic link, as a link; what it points to is never opened.
CopyResult CopyLinkAt(int sourceFolderFd, const char* name, int targetFolderFd);
// A FIFO is made anew; it is never opened. Sockets and devices are left out.
CopyResult CopySpecialAt(int sourceFolderFd, const char* name, int targetFolderFd);

}  // namespace velko
