#pragma once
// The two walks of a copy run: counting the files below the sources, and
// copying a source folder's whole contents. Files are created exclusively and
// keep their content, permission bits and modification times; symbolic links
// are copied as links and never followed; FIFOs are made anew, never opened;
// sockets and devices are left out. The backup destination is never entered,
// so a destination inside a source does not copy backups into themselves.
// Both walks stop at the next entry, or the next folder entered, once an abort
// is requested.

#include <atomic>
#include <string>
#include <sys/types.h>

#include "ProgressView.h"

namespace velko {

class CopyWalk {
public:
    CopyWalk(ProgressCounts& view, const std::atomic<bool>& abortRequested);

    // The folder the walks leave out wherever they meet it.
    void ExcludeFolder(const std::string& folder);

    // Adds the files below the folder (ending in "/") to FileCount; false only on abort.
    bool CountFiles(const std::string& folder);
    // The count becomes the gauge's maximum.
    void StartCopy();
    // Copies the contents of source into destination (both end in "/"; the
    // destination exists). False on abort or any failure.
    bool CopyFolder(const std::string& destination, const std::string& source);

    int FileCount() const { return fileCount_; }
    int CopiedCount() const { return copiedCount_; }

private:
    class CountPolicy;
    class CopyPolicy;

    bool IsExcluded(int folderFd) const;

    ProgressCounts& view_;
    const std::atomic<bool>& abortRequested_;
    int fileCount_ = 0;
    int copiedCount_ = 0;
    bool hasExcluded_ = false;
    dev_t excludedDevice_ = 0;
    ino_t excludedInode_ = 0;
};

}  // namespace velko
