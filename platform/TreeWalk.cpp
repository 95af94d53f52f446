/*
 * Walks a folder tree depth first over descriptors. Contents lists a folder, either streaming
 * entries in file-system order or reading all names first and sorting them. Visit handles each
 * entry: it filters exclusions, passes non-folders to the policy, and opens, enters, descends into
 * and leaves subfolders. Every failure goes to the policy, whose answer decides whether the walk
 * goes on, and a stop request is checked before each folder and entry.
 */
#include "TreeWalk.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "ExclusionList.h"
#include "UniqueFd.h"

namespace velko {
namespace {

class Walker {
public:
    Walker(std::size_t rootLength, WalkPolicy& policy, WalkOrder order)
        : rootLength_(rootLength), policy_(policy), order_(order), exclusions_(policy.Exclusions()) {}

    // The contents of the folder open as folderFd (which the listing takes over).
    WalkResult Contents(int folderFd, const std::string& folderPath) {
        if (policy_.StopRequested()) return WalkResult::Stopped;
        return order_ == WalkOrder::ByName ? SortedContents(folderFd, folderPath)
                                           : ListedContents(folderFd, folderPath);
    }

private:
    WalkResult ListedContents(int folderFd, const std::string& folderPath) {
        FolderListing listing(folderFd);
        // A failure on the folder itself goes to the policy; if the policy returns true, the
        // result is Complete and the parent carries on with its next entry.
        if (!listing.IsOpen()) return Fail(folderPath, errno);
        FolderEntry entry{};
        while (listing.Next(entry)) {
            const WalkResult result = Visit(listing.Fd(), folderPath, entry.name, entry.kind);
            if (result != WalkResult::Complete) return result;
        }
        return listing.Error() != 0 ? Fail(folderPath, listing.Error()) : WalkResult::Complete;
    }

    // The names are read whole first; the descriptor stays open for the entries.
    WalkResult SortedContents(int folderFd, const std::string& folderPath) {
        struct Named {
            std::string name;
            EntryKind kind;
        };
        // Names are stored as strings because each entry.name is valid only until the next call of
        // Next.
        std::vector<Named> entries;
        // The duplicate is taken before the listing closes folderFd, which keeps a descriptor for
        // opening the sorted entries afterwards.
        const UniqueFd folder(dup(folderFd));
        {
            FolderListing listing(folderFd);
            if (!listing.IsOpen() || folder.Get() < 0) return Fail(folderPath, errno);
            FolderEntry entry{};
            while (listing.Next(entry)) entries.push_back({entry.name, entry.kind});
            if (listing.Error() != 0) return Fail(folderPath, listing.Error());
        }
        // The comparison is bytewise: "B" sorts before "a", since 0x42 < 0x61.
        std::sort(entries.begin(), entries.end(),
                  [](const Named& a, const Named& b) { return a.name < b.name; });
        for (const Named& entry : entries) {
            const WalkResult result = Visit(folder.Get(), folderPath, entry.name.c_str(), entry.kind);
            if (result != WalkResult::Complete) return result;
        }
        return WalkResult::Complete;
    }

    WalkResult Visit(int folderFd, const std::string& folderPath, const char* name, EntryKind kind) {
        if (policy_.StopRequested()) return WalkResult::Stopped;
        // Links count as non-folders and go to VisitEntry, whatever they point to.
        const bool isFolder = kind == EntryKind::Folder;
        std::string path = folderPath + name;
        if (isFolder) path += '/';
        const WalkEntry entry{folderFd, name, kind, path, Relative(path)};
        if (exclusions_ && exclusions_->Excludes(path, entry.relative, isFolder)) return WalkResult::Complete;
        if (!isFolder) return policy_.VisitEntry(entry) ? WalkResult::Complete : WalkResult::Failed;
        UniqueFd subfolder(OpenFolderAt(folderFd, name));
        if (subfolder.Get() < 0) return Fail(path, errno);
        switch (policy_.EnterFolder(entry, subfolder.Get())) {
            case FolderDecision::Enter: break;
            case FolderDecision::LeaveOut: return WalkResult::Complete;
            case FolderDecision::Fail: return WalkResult::Failed;
        }
        // The listing takes the descriptor over; a copy stays for LeaveFolder.
        const UniqueFd held(dup(subfolder.Get()));
        if (held.Get() < 0) return Fail(path, errno);
        const WalkResult result = Contents(subfolder.Release(), path);
        // LeaveFolder runs only on Complete, and that includes a listing failure the policy chose
        // to pass over.
        if (result == WalkResult::Complete) policy_.LeaveFolder(entry, held.Get());
        return result;
    }

    WalkResult Fail(const std::string& path, int error) {
        return policy_.Failure(path, error) ? WalkResult::Complete : WalkResult::Failed;
    }

    // With rootPath "/home/u/" (8 bytes), the path "/home/u/docs/" gives "docs/".
    std::string_view Relative(const std::string& path) const {
        return std::string_view(path).substr(rootLength_);
    }

    const std::size_t rootLength_;
    WalkPolicy& policy_;
    const WalkOrder order_;
    const ExclusionList* const exclusions_;
};

}  // namespace

// rootLength is rootPath's size, so each relative path is what follows the root's trailing slash.
// A failed dup yields a closed listing, which is reported through Failure on rootPath.
WalkResult WalkTree(int rootFd, const std::string& rootPath, WalkPolicy& policy, WalkOrder order) {
    // The caller keeps its descriptor; the walk lists a duplicate.
    return Walker(rootPath.size(), policy, order).Contents(dup(rootFd), rootPath);
}

}  // namespace velko
