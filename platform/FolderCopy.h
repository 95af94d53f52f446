#pragma once
// The copy of a folder is made new, closed to everyone but its maker while it
// is filled, and gets its source's owner, xattrs, ACLs, mode and times only
// when its contents are written: a private source folder is never readable in
// the copy, and writing the contents does not spoil the folder's times.

#include <string>

#include "UniqueFd.h"

namespace velko {

// The new folder name in parentFd, open for filling; a closed descriptor when
// it exists already or cannot be made.
UniqueFd CreateFolderCopyAt(int parentFd, const char* name);
// Gives the filled copy the metadata of the open source folder.
bool FinishFolderCopy(int sourceFd, int copyFd);

// The same for a source folder named by path (it may end in "/"). A source
// that cannot be opened leaves the copy private.
bool FinishFolderCopy(const std::string& source, int copyFd);

}  // namespace velko
