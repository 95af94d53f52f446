#include "CopyWalk.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

#include "FileCopy.h"
#include "TreeWalk.h"
#include "UniqueFd.h"

namespace velko {
namespace {

// Files above this size move the gauge at once.
constexpr std::int64_t kLargeFile = 1'000'000;

int OpenFolder(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

class CopyWalk::CountPolicy final : public WalkPolicy {
public:
    explicit CountPolicy(CopyWalk& walk) : walk_(walk) {}

    bool StopRequested() const override { return walk_.abortRequested_; }
    FolderDecision EnterFolder(const WalkEntry&, int openedFd) override {
        if (walk_.IsExcluded(openedFd)) return FolderDecision::LeaveOut;
        walk_.view_.ShowFileCount(walk_.fileCount_);
        return FolderDecision::Enter;
    }
    bool VisitEntry(const WalkEntry&) override {
        ++walk_.fileCount_;
        return true;
    }
    // A folder that cannot be listed counts as empty.
    bool Failure(const std::string&, int) override { return true; }

private:
    CopyWalk& walk_;
};

// Copies into the folder on top of targets_, one level per folder entered.
class CopyWalk::CopyPolicy final : public WalkPolicy {
public:
    CopyPolicy(CopyWalk& walk, UniqueFd destination) : walk_(walk) {
        targets_.push_back(std::move(destination));
    }

    bool StopRequested() const override { return walk_.abortRequested_; }

    FolderDecision EnterFolder(const WalkEntry& folder, int openedFd) override {
        if (walk_.IsExcluded(openedFd)) return FolderDecision::LeaveOut;
        const int target = targets_.back().Get();
        // The copy is a new folder.
        if (mkdirat(target, folder.name, 0777) != 0) return FolderDecision::Fail;
        UniqueFd made(OpenFolderAt(target, folder.name));
        if (made.Get() < 0) return FolderDecision::Fail;
        targets_.push_back(std::move(made));
        walk_.view_.SetGaugePosition(walk_.copiedCount_);
        return FolderDecision::Enter;
    }

    void LeaveFolder(const WalkEntry&, int) override { targets_.pop_back(); }

    bool VisitEntry(const WalkEntry& entry) override {
        ++walk_.copiedCount_;
        const int target = targets_.back().Get();
        std::int64_t size = 0;
        bool ok = false;
        switch (entry.kind) {
            case EntryKind::File: {
                const CopyResult result = CopyFileAt(entry.folderFd, entry.name, target);
                ok = result.ok;
                size = result.size;
                break;
            }
            case EntryKind::Link: ok = CopyLinkAt(entry.folderFd, entry.name, target); break;
            default: ok = CopySpecialAt(entry.folderFd, entry.name, target); break;
        }
        if (size > kLargeFile || walk_.copiedCount_ % 4 == 0) walk_.view_.SetGaugePosition(walk_.copiedCount_);
        return ok;
    }

    // A source folder that cannot be listed leaves its copy empty.
    bool Failure(const std::string&, int) override { return true; }

private:
    CopyWalk& walk_;
    std::vector<UniqueFd> targets_;
};

CopyWalk::CopyWalk(ProgressCounts& view, const std::atomic<bool>& abortRequested)
    : view_(view), abortRequested_(abortRequested) {}

void CopyWalk::ExcludeFolder(const std::string& folder) {
    struct stat st {};
    hasExcluded_ = stat(folder.c_str(), &st) == 0;
    excludedDevice_ = st.st_dev;
    excludedInode_ = st.st_ino;
}

bool CopyWalk::IsExcluded(int folderFd) const {
    struct stat st {};
    return hasExcluded_ && fstat(folderFd, &st) == 0 && st.st_dev == excludedDevice_ &&
           st.st_ino == excludedInode_;
}

bool CopyWalk::CountFiles(const std::string& folder) {
    view_.ShowFileCount(fileCount_);
    CountPolicy policy(*this);
    const UniqueFd root(OpenFolder(folder));
    return WalkTree(root.Get(), folder, policy) != WalkResult::Stopped;
}

void CopyWalk::StartCopy() {
    view_.ShowFileCount(fileCount_);
    view_.SetGaugeMax(fileCount_);
}

bool CopyWalk::CopyFolder(const std::string& destination, const std::string& source) {
    UniqueFd destinationFolder(OpenFolder(destination));
    if (destinationFolder.Get() < 0) return false;
    view_.SetGaugePosition(copiedCount_);
    CopyPolicy policy(*this, std::move(destinationFolder));
    const UniqueFd root(OpenFolder(source));
    return WalkTree(root.Get(), source, policy) == WalkResult::Complete;
}

}  // namespace velko
