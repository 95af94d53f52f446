#pragma once
// The two walks of a copy run: counting the files below the sources, and
// copying a source folder's whole contents. Files are created exclusively and
// keep what `cp -a` keeps (see FileCopy.h, FolderCopy.h); symbolic links
// are copied as links and never followed; FIFOs are made anew, never opened;
// sockets and devices are left out. The backup destination is never entered,
// so a destination inside a source does not copy backups into themselves.

#include <optional>
#include <string>
#include <sys/types.h>

#include "HardLinks.h"
#include "MessagePump.h"
#include "ProgressView.h"
#include "UniqueFd.h"

namespace velko {

class CopyWalk {
public:
    CopyWalk(ProgressView& view, MessagePump& pump, const bool& abortRequested);

    // Starts the counts afresh (the window was shown).
    void ResetCounts();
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
    // A source folder that cannot be opened comes as a closed descriptor and
    // counts as empty.
    bool CountIn(UniqueFd folder);
    bool CopyIn(int destinationFd, UniqueFd source);
    bool CopySubfolder(int destinationFd, int sourceFd, const char* name);
    // Nothing for the excluded folder.
    std::optional<UniqueFd> OpenSubfolder(int parentFd, const char* name) const;
    bool IsExcluded(int folderFd) const;

    ProgressView& view_;
    MessagePump& pump_;
    const bool& abortRequested_;
    int fileCount_ = 0;
    int copiedCount_ = 0;
    bool hasExcluded_ = false;
    dev_t excludedDevice_ = 0;
    ino_t excludedInode_ = 0;
    HardLinks hardLinks_;  // of the whole run
};

}  // namespace velko
