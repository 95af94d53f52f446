#include "CopyWalk.h"

#include <fcntl.h>

#include <cerrno>
#include <vector>

#include "FileCopy.h"
#include "FileSystem.h"
#include "FolderCopy.h"
#include "TreeWalk.h"
#include "UniqueFd.h"

namespace velko {
namespace {

// Files above this size move the gauge at once.
constexpr std::int64_t kLargeFile = 1'000'000;

}  // namespace

class CopyWalk::CountPolicy final : public WalkPolicy {
public:
    explicit CountPolicy(CopyWalk& walk) : walk_(walk) {}
    const ExclusionList* Exclusions() const override { return &walk_.patterns_; }

    bool StopRequested() const override { return walk_.stop_.stop_requested(); }
    FolderDecision EnterFolder(const WalkEntry&, int openedFd) override {
        if (walk_.excluded_.Contains(openedFd)) return FolderDecision::LeaveOut;
        walk_.view_.ShowFileCount(walk_.fileCount_);
        return FolderDecision::Enter;
    }
    bool VisitEntry(const WalkEntry&) override {
        ++walk_.fileCount_;
        return true;
    }
    // A folder that cannot be listed counts as empty; the copy tells of it.
    bool Failure(const std::string&, int) override { return true; }

private:
    CopyWalk& walk_;
};

// Copies into the folder on top of targets_, one level per folder entered;
// on top of earlier_ is the same folder of the earlier backup, where it has one.
class CopyWalk::CopyPolicy final : public WalkPolicy {
public:
    CopyPolicy(CopyWalk& walk, UniqueFd destination, UniqueFd earlier) : walk_(walk) {
        targets_.push_back(std::move(destination));
        earlier_.push_back(std::move(earlier));
    }

    // A folder whose metadata the destination failed on as a whole ends the walk.
    bool StopRequested() const override { return walk_.stop_.stop_requested() || metadataFailed_; }

    bool Stopped() const { return metadataFailed_; }

    const ExclusionList* Exclusions() const override { return &walk_.patterns_; }

    FolderDecision EnterFolder(const WalkEntry& folder, int openedFd) override {
        if (walk_.excluded_.Contains(openedFd)) return FolderDecision::LeaveOut;
        const int target = targets_.back().Get();
        // The copy is a new folder, private until it is filled.
        UniqueFd made = CreateFolderCopyAt(target, folder.name);
        if (made.Get() < 0) {
            const int error = errno;
            walk_.failures_.Add(CannotCopy(folder.path, error));
            return IsDestinationWide(error) ? FolderDecision::Fail : FolderDecision::LeaveOut;
        }
        targets_.push_back(std::move(made));
        const int earlier = earlier_.back().Get();
        earlier_.emplace_back(earlier >= 0 ? OpenFolderAt(earlier, folder.name) : -1);
        walk_.view_.SetGaugePosition(walk_.copiedCount_);
        return FolderDecision::Enter;
    }

    // The filled copy takes its source's owner, mode and times.
    void LeaveFolder(const WalkEntry& folder, int openedFd) override {
        if (!FinishFolderCopy(openedFd, targets_.back().Get())) {
            const int error = errno;
            walk_.failures_.Add(CannotCopy(folder.path, error));
            metadataFailed_ = IsDestinationWide(error);
        }
        targets_.pop_back();
        earlier_.pop_back();
    }

    bool VisitEntry(const WalkEntry& entry) override {
        ++walk_.copiedCount_;
        const int target = targets_.back().Get();
        CopyResult result;
        switch (entry.kind) {
            case EntryKind::File:
                result = CopyFileAt(entry.folderFd, entry.name, target, walk_.hardLinks_, earlier_.back().Get(),
                                    walk_.stop_);
                break;
            case EntryKind::Link: result = CopyLinkAt(entry.folderFd, entry.name, target); break;
            default: result = CopySpecialAt(entry.folderFd, entry.name, target); break;
        }
        if (result.size > kLargeFile || walk_.copiedCount_ % 4 == 0) walk_.view_.SetGaugePosition(walk_.copiedCount_);
        // Saved as it was at some moment while it changed: the next run saves it again.
        if (result.changed) walk_.failures_.Note(entry.path + " は保存中に変更されました");
        if (result.ok) {
            Tally(result);
            return true;
        }
        // Stopped in the middle of the file: the walk ends here, unfinished.
        if (result.error == ECANCELED) return false;
        walk_.failures_.Add(CannotCopy(entry.path, result.error));
        // FUSE file systems that hold no FIFOs (exFAT) refuse one with EIO:
        // that concerns the entry, not the destination as a whole.
        const bool fifoRefused = entry.kind == EntryKind::Other && result.error == EIO;
        return !(result.side == FailedSide::Target && IsDestinationWide(result.error) && !fifoRefused);
    }

    // A source folder that cannot be opened or listed to its end.
    bool Failure(const std::string& path, int error) override {
        walk_.failures_.Add(CannotCopy(path, error));
        return true;
    }

private:
    void Tally(const CopyResult& result) {
        CopyTally& tally = walk_.tally_;
        if (result.shared) {
            ++tally.shared;
        } else {
            ++tally.copied;
            tally.bytesWritten += result.size;
        }
    }

    CopyWalk& walk_;
    std::vector<UniqueFd> targets_;
    std::vector<UniqueFd> earlier_;
    bool metadataFailed_ = false;
};

CopyWalk::CopyWalk(ProgressCounts& view, std::stop_token stop, FailureLog& failures)
    : view_(view), stop_(stop), failures_(failures) {}

bool CopyWalk::CountFiles(const std::string& folder) {
    view_.ShowFileCount(fileCount_);
    CountPolicy policy(*this);
    const UniqueFd root(OpenFolder(folder));
    return WalkTree(root.Get(), folder, policy) != WalkResult::Stopped;
}

void CopyWalk::StartCopy() {
    hardLinks_.Forget();
    view_.ShowFileCount(fileCount_);
    view_.SetGaugeMax(fileCount_);
}

bool CopyWalk::CopyFolder(int destinationFd, const std::string& source, int earlierFd) {
    // The walk holds a descriptor of each level it fills, the top one too.
    UniqueFd destination(fcntl(destinationFd, F_DUPFD_CLOEXEC, 0));
    if (destination.Get() < 0) {
        failures_.Add(CannotCopy(source, errno));
        return false;
    }
    view_.SetGaugePosition(copiedCount_);
    const UniqueFd root(OpenFolder(source));
    if (root.Get() < 0) {
        failures_.Add(CannotCopy(source, errno));
        return true;
    }
    UniqueFd earlier(earlierFd >= 0 ? fcntl(earlierFd, F_DUPFD_CLOEXEC, 0) : -1);
    CopyPolicy policy(*this, std::move(destination), std::move(earlier));
    return WalkTree(root.Get(), source, policy) == WalkResult::Complete && !policy.Stopped();
}

}  // namespace velko
