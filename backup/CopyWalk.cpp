#include "CopyWalk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileCopy.h"
#include "FileSystem.h"

namespace velko {
namespace {

// Files above this size move the gauge at once.
constexpr std::int64_t kLargeFile = 1'000'000;

int OpenFolder(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

CopyWalk::CopyWalk(ProgressView& view, MessagePump& pump, const bool& abortRequested)
    : view_(view), pump_(pump), abortRequested_(abortRequested) {}

void CopyWalk::ResetCounts() {
    fileCount_ = 0;
    copiedCount_ = 0;
}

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
    return CountIn(OpenFolder(folder));
}

bool CopyWalk::CountIn(int folderFd) {
    view_.ShowFileCount(fileCount_);
    pump_.ProcessPendingMessages();
    FolderListing listing(folderFd);
    FolderEntry entry{};
    while (listing.Next(entry)) {
        if (abortRequested_) return false;
        if (entry.kind != EntryKind::Folder) {
            ++fileCount_;
            continue;
        }
        const int subfolderFd = OpenFolderAt(listing.Fd(), entry.name);
        if (subfolderFd >= 0 && IsExcluded(subfolderFd)) {
            close(subfolderFd);
            continue;
        }
        view_.ShowFileCount(fileCount_);
        pump_.ProcessPendingMessages();
        if (!CountIn(subfolderFd)) return false;
    }
    return true;
}

void CopyWalk::StartCopy() {
    view_.ShowFileCount(fileCount_);
    view_.SetGaugeMax(fileCount_);
    pump_.ProcessPendingMessages();
}

bool CopyWalk::CopyFolder(const std::string& destination, const std::string& source) {
    const int destinationFd = OpenFolder(destination);
    if (destinationFd < 0) return false;
    const bool ok = CopyIn(destinationFd, OpenFolder(source));
    close(destinationFd);
    return ok;
}

bool CopyWalk::CopyIn(int destinationFd, int sourceFd) {
    view_.SetGaugePosition(copiedCount_);
    pump_.ProcessPendingMessages();
    FolderListing listing(sourceFd);
    FolderEntry entry{};
    while (listing.Next(entry)) {
        if (abortRequested_) return false;
        if (entry.kind == EntryKind::Folder) {
            if (!CopySubfolder(destinationFd, listing.Fd(), entry.name)) return false;
            continue;
        }
        ++copiedCount_;
        std::int64_t size = 0;
        bool ok = false;
        switch (entry.kind) {
            case EntryKind::File: {
                const CopyResult result = CopyFileAt(listing.Fd(), entry.name, destinationFd);
                ok = result.ok;
                size = result.size;
                break;
            }
            case EntryKind::Link: ok = CopyLinkAt(listing.Fd(), entry.name, destinationFd); break;
            default: ok = CopySpecialAt(listing.Fd(), entry.name, destinationFd); break;
        }
        if (!ok) return false;
        if (size > kLargeFile || copiedCount_ % 4 == 0) {
            view_.SetGaugePosition(copiedCount_);
            pump_.ProcessPendingMessages();
        }
    }
    return true;
}

bool CopyWalk::CopySubfolder(int destinationFd, int sourceFd, const char* name) {
    const int sourceSubFd = OpenFolderAt(sourceFd, name);
    if (sourceSubFd >= 0 && IsExcluded(sourceSubFd)) {
        close(sourceSubFd);
        return true;
    }
    // The copy is a new folder; a source that cannot be listed leaves it empty.
    if (mkdirat(destinationFd, name, 0777) != 0) {
        if (sourceSubFd >= 0) close(sourceSubFd);
        return false;
    }
    const int destinationSubFd = OpenFolderAt(destinationFd, name);
    if (destinationSubFd < 0) {
        if (sourceSubFd >= 0) close(sourceSubFd);
        return false;
    }
    const bool ok = CopyIn(destinationSubFd, sourceSubFd);
    close(destinationSubFd);
    return ok;
}

}  // namespace velko
