#pragma once
// The hard links met in one copy run: a file with several names is copied once,
// and each further name becomes a link to that copy, as `cp -a` makes it.
// Files are copied on several threads at once: the copy of a file with several
// names holds Guard from its first look at the file until it is remembered, so
// that two of its names are never copied side by side.

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace velko {

class HardLinks {
public:
    // Locked for a file with several names, empty for any other.
    std::unique_lock<std::mutex> Guard(const struct stat& source);
    // Links name in the copy's folder to the earlier copy of the same source
    // file, found level by level without following links and only while it is
    // still that copy; shared tells whether that copy is an earlier backup's
    // file. False when there is none yet, or when the destination cannot link
    // (then the file is copied again).
    bool LinkToEarlierCopy(const struct stat& source, int copyFolderFd, const char* name, bool& shared) const;
    // Notes the copy of a source file with more than one name, and whether it
    // is shared with an earlier backup.
    void Remember(const struct stat& source, int copyFolderFd, const char* name, bool shared = false);
    // While no copy runs.
    void Forget() { copies_.clear(); }

private:
    // Where a source file's first copy is, and what it is. Paths, not
    // descriptors: a run may meet more linked files than it may hold open.
    struct Copy {
        std::string folder;  // absolute, as the kernel names it: no links in it
        std::string name;
        dev_t device;
        ino_t inode;
        bool shared;
    };
    // By the source's (device, inode).
    std::map<std::pair<dev_t, ino_t>, Copy> copies_;
    std::mutex guard_;
};

}  // namespace velko
