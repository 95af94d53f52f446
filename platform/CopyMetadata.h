#pragma once
// Giving a copy its source's owner and group, extended attributes and POSIX
// ACLs, permission bits and times, as `cp -a` does.
//
// Owner and group are kept only where the process may set them (as root). When
// they are not kept, the setuid and setgid bits are dropped: a copy must never
// run with more power than its source. What the destination cannot hold (owner,
// xattrs or ACLs on exFAT, FAT or some network shares) is left out silently;
// only a real failure, such as a full disk or an I/O error, is reported.

#include <sys/stat.h>

namespace velko {

// An open copy (a file, or a folder after its contents are written). The steps
// run in the order that keeps them from undoing each other: a change of owner
// clears setuid bits and file capabilities, an ACL sets the group bits, and
// any change touches the times.
bool KeepMetadata(int sourceFd, int copyFd, const struct stat& source);

// A symbolic link or FIFO: never opened, reached by name in both folders.
bool KeepMetadataAt(int sourceFolderFd, int copyFolderFd, const char* name, const struct stat& source);

}  // namespace velko
