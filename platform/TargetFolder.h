#pragma once
// The run's dated folder below the destination, made level by level relative
// to open folders. The destination is opened once, by the path the user gave
// (which may go through a link); every level below it is made and opened
// without following links, so that nobody who may write in the destination
// can send the run elsewhere by putting a link or a file in a level's place.
// The levels the run makes are 0755 whatever the umask; levels that exist
// stay as they are.

#include <string>

#include "UniqueFd.h"

namespace velko {

struct TargetFolder {
    UniqueFd folder;         // the last level, open; closed on failure
    std::string failedPath;  // on failure: the path of the level that failed
    int error = 0;           // on failure: errno; ELOOP for a link, ENOTDIR for a non-folder
};

// levels: folder names below destination, each ending in "/" ("2612/17/0930/").
TargetFolder MakeTargetFolder(const std::string& destination, const std::string& levels);

// Makes (when missing) and opens the folder name in parentFd, never through a
// link; a new one gets mode exactly. errno as for TargetFolder::error.
UniqueFd MakeFolderAt(int parentFd, const char* name, mode_t mode);

}  // namespace velko
