#pragma once
// Folders known by what they are (device and inode), not by the path that
// names them: a folder reached through a link or another path is still known.

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

namespace velko {

class FolderSet {
public:
    // Adds the folder the path names; a path that names no folder adds nothing.
    void Add(const std::string& path);
    // Adds the open folder.
    void Add(int folderFd);
    bool Contains(const struct stat& st) const;
    // Whether the folder open at folderFd is one of them.
    bool Contains(int folderFd) const;

private:
    std::vector<std::pair<dev_t, ino_t>> folders_;
};

}  // namespace velko
