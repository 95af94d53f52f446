/*
 * Records folders as (device, inode) pairs in a vector and finds them by a linear search. A path
 * or descriptor that fails stat, or is not a folder, adds nothing.
 */
#include "FolderSet.h"

#include <algorithm>

namespace velko {

void FolderSet::Add(const std::string& path) {
    struct stat st {};
    // stat follows links, so a path through a link records the folder it reaches.
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) folders_.emplace_back(st.st_dev, st.st_ino);
}

void FolderSet::Add(int folderFd) {
    struct stat st {};
    if (fstat(folderFd, &st) == 0 && S_ISDIR(st.st_mode)) folders_.emplace_back(st.st_dev, st.st_ino);
}

bool FolderSet::Contains(const struct stat& st) const {
    return std::find(folders_.begin(), folders_.end(), std::pair(st.st_dev, st.st_ino)) != folders_.end();
}

bool FolderSet::Contains(int folderFd) const {
    struct stat st {};
    // An empty set answers without calling fstat.
    return !folders_.empty() && fstat(folderFd, &st) == 0 && Contains(st);
}

}  // namespace velko
