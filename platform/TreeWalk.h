#pragma once
// The one way the program walks a folder tree: over open folder descriptors,
// never through a symbolic link, handing each entry and each failure (with its
// path and errno) to a policy. Copying, counting, deleting and archiving
// differ only in their policies.

#include <string>
#include <string_view>

#include "FileSystem.h"

namespace velko {

class ExclusionList;

struct WalkEntry {
    int folderFd;               // the open folder that holds the entry
    const char* name;           // its name there
    EntryKind kind;
    const std::string& path;    // the whole path, for reports; a folder's ends in "/"
    std::string_view relative;  // the path below the walk's root
};

enum class FolderDecision {
    Enter,
    LeaveOut,  // the walk goes on without it
    Fail,      // the walk ends as failed
};

class WalkPolicy {
public:
    virtual ~WalkPolicy() = default;
    // Asked on entering every folder and before every entry; true ends the walk.
    virtual bool StopRequested() const { return false; }
    // Entries the walk passes over unseen, asked for once when it starts: one
    // that matches is not visited and, if a folder, not even opened.
    virtual const ExclusionList* Exclusions() const { return nullptr; }
    // A folder was opened (as openedFd) and is about to be listed.
    virtual FolderDecision EnterFolder(const WalkEntry& folder, int openedFd) = 0;
    // The folder's contents have all been visited (it stays open until this
    // returns). Not called when the walk ends inside it.
    virtual void LeaveFolder(const WalkEntry& /*folder*/, int /*openedFd*/) {}
    // Every entry that is not a folder; false ends the walk as failed.
    virtual bool VisitEntry(const WalkEntry& entry) = 0;
    // A folder that could not be opened, or whose listing broke off; false ends
    // the walk as failed, true goes on with the next entry.
    virtual bool Failure(const std::string& path, int error) = 0;
};

enum class WalkOrder {
    AsListed,  // the file system's order: one open listing per level
    ByName,    // byte order of the names, for output that must not depend on the disk
};

enum class WalkResult { Complete, Stopped, Failed };

// Walks what lies below the open folder rootFd, whose path rootPath ends in
// "/". The root itself is neither entered nor left through the policy.
WalkResult WalkTree(int rootFd, const std::string& rootPath, WalkPolicy& policy,
                    WalkOrder order = WalkOrder::AsListed);

}  // namespace velko
