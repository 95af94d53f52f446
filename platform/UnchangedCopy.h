#pragma once
// Sharing an earlier backup's copy of a file that has not changed since: the
// new backup gets another hard link to that copy instead of a copy of its own,
// as snapshot tools that keep dated folders do. A copy stands for its source
// when it has the marks a finished copy is given: the same size, modification
// time to the nanosecond, mode, owner, group and kept extended attributes (the
// ACLs among them). A copy's time is given last, after its content, so a copy
// cut short by a kill or a full disk never has both its source's size and time.

#include <sys/stat.h>

namespace velko {

// The marks two status records can tell: both regular files, and the same
// size, modification time, mode, owner and group.
bool HasSameMarks(const struct stat& source, const struct stat& copy);

// Links name in targetFolderFd to the file of that name in earlierFolderFd,
// when that file is a copy of the source file name in sourceFolderFd (status
// st) with the same marks and attributes. The marks are looked at before the
// link is made, and everything is compared again on the file the link
// reaches, so that whatever takes the earlier name meanwhile is never kept.
// False when there is no such copy or the link cannot be made (no hard links
// on that file system, the file's link limit reached, another file system);
// the caller then copies the file.
bool ShareUnchangedCopy(int sourceFolderFd, const struct stat& st, int earlierFolderFd, int targetFolderFd,
                        const char* name);

}  // namespace velko
