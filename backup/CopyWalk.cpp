#include "CopyWalk.h"

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <vector>

#include "FileCopy.h"
#include "FileSystem.h"
#include "FolderCopy.h"
#include "OrderedWork.h"
#include "TreeWalk.h"
#include "UniqueFd.h"

namespace velko {
namespace {

// Files above this size move the gauge at once.
constexpr std::int64_t kLargeFile = 1'000'000;
// Entries handed to a thread together: a folder's files mostly go to one
// thread, as threads that fill the same folder wait on its lock in turn.
constexpr std::size_t kBatchEntries = 128;
// Batches, and the steps between them, handed over and not yet reported, per
// thread: this bounds the folders held open for them.
constexpr std::size_t kItemsPerThread = 8;
// Beyond this the disk, not the cores, sets the pace.
constexpr unsigned kMostHelpers = 3;

// A failure that ends the whole copy: the destination failed as a whole, or
// the copy of a file was stopped halfway.
bool EndsCopy(EntryKind kind, const CopyResult& result) {
    if (result.ok) return false;
    if (result.error == ECANCELED) return true;
    // FUSE file systems that hold no FIFOs (exFAT) refuse one with EIO: that
    // concerns the entry, not the destination as a whole.
    const bool fifoRefused = kind == EntryKind::Other && result.error == EIO;
    return result.side == FailedSide::Target && IsDestinationWide(result.error) && !fifoRefused;
}

}  // namespace

// A folder being filled: the source folder, its copy, and the same folder of
// the earlier backup where it has one (-1 where not). Open until the last
// entry handed over from it has been copied and the copy finished.
struct CopyWalk::OpenFolders {
    UniqueFd source;
    UniqueFd target;
    UniqueFd earlier;
    std::string path;  // the source's, ending in "/"
};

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

// The walk lists the folders and makes their copies; the entries of a folder
// are copied in batches on several threads (see OrderedWork.h), and reported
// in the order they were listed, as if one thread had copied them all.
class CopyWalk::CopyPolicy final : public WalkPolicy {
public:
    CopyPolicy(CopyWalk& walk, std::shared_ptr<const OpenFolders> root, unsigned helpers = HelperThreads(kMostHelpers))
        : walk_(walk), work_(helpers, kItemsPerThread * (helpers + 1)) {
        levels_.push_back({std::move(root), nullptr});
    }

    // After a failure that ends the copy, also one not yet reported.
    bool StopRequested() const override { return walk_.stop_.stop_requested() || ending_; }

    const ExclusionList* Exclusions() const override { return &walk_.patterns_; }

    FolderDecision EnterFolder(const WalkEntry& folder, int openedFd) override {
        if (walk_.excluded_.Contains(openedFd)) return FolderDecision::LeaveOut;
        const OpenFolders& parent = *levels_.back().folder;
        auto opened = std::make_shared<OpenFolders>();
        opened->path = folder.path;
        opened->source = UniqueFd(fcntl(openedFd, F_DUPFD_CLOEXEC, 0));
        // The copy is a new folder, private until it is filled.
        if (opened->source.Get() >= 0) opened->target = CreateFolderCopyAt(parent.target.Get(), folder.name);
        if (opened->target.Get() < 0) {
            const int error = errno;
            ReportInOrder(CannotCopy(folder.path, error));
            return IsDestinationWide(error) ? FolderDecision::Fail : FolderDecision::LeaveOut;
        }
        opened->earlier = UniqueFd(parent.earlier.Get() >= 0 ? OpenFolderAt(parent.earlier.Get(), folder.name) : -1);
        // The entries listed before the folder are reported before its own.
        HandOver(levels_.back());
        levels_.push_back({std::move(opened), nullptr});
        walk_.view_.SetGaugePosition(walk_.copiedCount_);
        return FolderDecision::Enter;
    }

    // The filled copy takes its source's owner, mode and times, once its
    // entries have all been copied.
    void LeaveFolder(const WalkEntry&, int) override {
        HandOver(levels_.back());
        work_.Then([this, folder = levels_.back().folder] { FinishFolder(*folder); });
        levels_.pop_back();
    }

    bool VisitEntry(const WalkEntry& entry) override {
        Level& level = levels_.back();
        if (!level.batch) level.batch = std::make_unique<Batch>(*this, level.folder);
        level.batch->Add(entry.name, entry.kind);
        if (level.batch->Full()) HandOver(level);
        return true;
    }

    // A source folder that cannot be opened or listed to its end.
    bool Failure(const std::string& path, int error) override {
        ReportInOrder(CannotCopy(path, error));
        return true;
    }

    // Reports what is still under way. False when the walk did not complete
    // or the copy ended on a failure.
    bool Finish(bool walked) {
        if (walked) HandOver(levels_.back());
        work_.Finish();
        return walked && !ended_;
    }

private:
    // Entries of one folder, copied on any thread, reported on the walk's.
    class Batch final : public OrderedWork::Item {
    public:
        Batch(CopyPolicy& policy, std::shared_ptr<const OpenFolders> folder)
            : policy_(policy), folder_(std::move(folder)) {
            entries_.reserve(kBatchEntries);
        }

        void Add(const char* name, EntryKind kind) { entries_.push_back({name, kind}); }
        bool Full() const { return entries_.size() == kBatchEntries; }

        void Run() override {
            results_.reserve(entries_.size());
            for (const Entry& entry : entries_) {
                if (policy_.StopRequested()) break;
                results_.push_back(policy_.Copy(*folder_, entry.name.c_str(), entry.kind));
            }
        }

        void Retire() override {
            for (std::size_t i = 0; i < results_.size(); ++i) {
                policy_.Report(folder_->path + entries_[i].name, entries_[i].kind, results_[i]);
            }
        }

    private:
        struct Entry {
            std::string name;
            EntryKind kind;
        };

        CopyPolicy& policy_;
        const std::shared_ptr<const OpenFolders> folder_;
        std::vector<Entry> entries_;
        std::vector<CopyResult> results_;  // of the entries copied, in their order
    };

    struct Level {
        std::shared_ptr<const OpenFolders> folder;
        std::unique_ptr<Batch> batch;  // its entries not yet handed over
    };

    void HandOver(Level& level) {
        if (level.batch) work_.Submit(std::move(level.batch));
    }

    void ReportInOrder(std::string line) {
        HandOver(levels_.back());
        work_.Then([this, line = std::move(line)] {
            if (!ended_) walk_.failures_.Add(line);
        });
    }

    // On any thread.
    CopyResult Copy(const OpenFolders& folder, const char* name, EntryKind kind) {
        CopyResult result;
        switch (kind) {
            case EntryKind::File:
                result = CopyFileAt(folder.source.Get(), name, folder.target.Get(), walk_.hardLinks_,
                                    folder.earlier.Get(), walk_.stop_);
                break;
            case EntryKind::Link: result = CopyLinkAt(folder.source.Get(), name, folder.target.Get()); break;
            default: result = CopySpecialAt(folder.source.Get(), name, folder.target.Get()); break;
        }
        if (EndsCopy(kind, result)) ending_ = true;
        return result;
    }

    // On the walk's thread, in the order the entries were listed.
    void Report(const std::string& path, EntryKind kind, const CopyResult& result) {
        if (ended_) return;
        ++walk_.copiedCount_;
        if (result.size > kLargeFile || walk_.copiedCount_ % 4 == 0) walk_.view_.SetGaugePosition(walk_.copiedCount_);
        // Saved as it was at some moment while it changed: the next run saves it again.
        if (result.changed) walk_.failures_.Note(path + " は保存中に変更されました");
        if (result.ok) {
            Tally(result);
            return;
        }
        // Stopped in the middle of the file: the copy ends here, unfinished.
        if (result.error != ECANCELED) walk_.failures_.Add(CannotCopy(path, result.error));
        ended_ = EndsCopy(kind, result);
    }

    void FinishFolder(const OpenFolders& folder) {
        if (ended_) return;
        if (!FinishFolderCopy(folder.source.Get(), folder.target.Get())) {
            const int error = errno;
            walk_.failures_.Add(CannotCopy(folder.path, error));
            ended_ = IsDestinationWide(error);
        }
    }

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
    std::vector<Level> levels_;  // the root, and each folder the walk is in
    // Set on the thread that met a failure ending the copy, so that the others
    // stop at their next entry.
    std::atomic<bool> ending_ = false;
    bool ended_ = false;  // as reported, in order
    OrderedWork work_;    // last: it reports its last batches as it ends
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
    auto root = std::make_shared<OpenFolders>();
    root->path = source;
    // The walk holds a descriptor of each level it fills, the top one too.
    root->target = UniqueFd(fcntl(destinationFd, F_DUPFD_CLOEXEC, 0));
    if (root->target.Get() < 0) {
        failures_.Add(CannotCopy(source, errno));
        return false;
    }
    view_.SetGaugePosition(copiedCount_);
    root->source = UniqueFd(OpenFolder(source));
    if (root->source.Get() < 0) {
        failures_.Add(CannotCopy(source, errno));
        return true;
    }
    root->earlier = UniqueFd(earlierFd >= 0 ? fcntl(earlierFd, F_DUPFD_CLOEXEC, 0) : -1);
    const int rootFd = root->source.Get();
    CopyPolicy policy(*this, std::move(root));
    return policy.Finish(WalkTree(rootFd, source, policy) == WalkResult::Complete);
}

}  // namespace velko
