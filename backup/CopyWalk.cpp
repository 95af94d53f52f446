#include "CopyWalk.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "FileCopy.h"
#include "FileSystem.h"
#include "FolderCopy.h"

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

std::optional<UniqueFd> CopyWalk::OpenSubfolder(int parentFd, const char* name) const {
    UniqueFd folder(OpenFolderAt(parentFd, name));
    if (folder.Get() >= 0 && IsExcluded(folder.Get())) return std::nullopt;
    return folder;
}

bool CopyWalk::CountFiles(const std::string& folder) {
    return CountIn(UniqueFd(OpenFolder(folder)));
}

bool CopyWalk::CountIn(UniqueFd folder) {
    view_.ShowFileCount(fileCount_);
    pump_.ProcessPendingMessages();
    FolderListing listing(folder.Release());
    FolderEntry entry{};
    while (listing.Next(entry)) {
        if (abortRequested_) return false;
        if (entry.kind != EntryKind::Folder) {
            ++fileCount_;
            continue;
        }
        std::optional<UniqueFd> subfolder = OpenSubfolder(listing.Fd(), entry.name);
        if (!subfolder) continue;
        view_.ShowFileCount(fileCount_);
        pump_.ProcessPendingMessages();
        if (!CountIn(std::move(*subfolder))) return false;
    }
    return true;
}

void CopyWalk::StartCopy() {
    hardLinks_.Forget();
    view_.ShowFileCount(fileCount_);
    view_.SetGaugeMax(fileCount_);
    pump_.ProcessPendingMessages();
}

bool CopyWalk::CopyFolder(const std::string& destination, const std::string& source) {
    const UniqueFd destinationFolder(OpenFolder(destination));
    return destinationFolder.Get() >= 0 &&
           CopyIn(destinationFolder.Get(), UniqueFd(OpenFolder(source)));
}

bool CopyWalk::CopyIn(int destinationFd, UniqueFd source) {
    view_.SetGaugePosition(copiedCount_);
    pump_.ProcessPendingMessages();
    FolderListing listing(source.Release());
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
                const CopyResult result = CopyFileAt(listing.Fd(), entry.name, destinationFd, hardLinks_);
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
    std::optional<UniqueFd> source = OpenSubfolder(sourceFd, name);
    if (!source) return true;
    // The copy is a new folder; a source that cannot be listed leaves it empty.
    const UniqueFd destination = CreateFolderCopyAt(destinationFd, name);
    return destination.Get() >= 0 && CopyIn(destination.Get(), std::move(*source)) &&
           FinishFolderCopyAt(sourceFd, name, destination.Get());
}

}  // namespace velko
