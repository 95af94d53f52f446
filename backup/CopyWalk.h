#pragma once
// The two walks of a copy run: counting the files below the sources, and
// copying a source folder's whole contents. Files are created exclusively and
// keep what `cp -a` keeps (see FileCopy.h, FolderCopy.h); symbolic links
// are copied as links and never followed; FIFOs are made anew, never opened;
// sockets and devices are left out. The backup destination is never entered,
// so a destination inside a source does not copy backups into themselves,
// and neither is an entry that the exclusion patterns match: not counted, not
// copied, and, if a folder, not even opened.
// A file unchanged since its copy in the same folder of an earlier backup is
// shared with that copy as a hard link (see UnchangedCopy.h); what cannot be
// linked is copied.
// The entries are copied on all cores at once, and told of (counted, failed,
// noted) in the order they were listed, as if one thread had copied them.
// Both walks stop at the next entry, or the next folder entered, once an abort
// is requested.
//
// What cannot be copied of one entry (a file that cannot be read, a name or a
// link the destination cannot hold, a folder that cannot be listed) is told
// in the failure log, and the copy goes on with the next entry. What concerns
// the destination as a whole (no space, over quota, read-only, I/O errors)
// ends the copy at once.

#include <cstdint>
#include <string>
#include <stop_token>

#include "CopyFailure.h"
#include "ExclusionList.h"
#include "FailureLog.h"
#include "FolderSet.h"
#include "HardLinks.h"
#include "ProgressView.h"

namespace velko {

// What a copy saved: the entries written anew, the files shared as hard links
// (with an earlier backup, or with another name of the same file), and the
// bytes written.
struct CopyTally {
    int copied = 0;
    int shared = 0;
    std::int64_t bytesWritten = 0;
};

class CopyWalk {
public:
    CopyWalk(ProgressCounts& view, std::stop_token stop, FailureLog& failures);

    // A folder the walks leave out wherever they meet it: the run's own output.
    void ExcludeFolder(const std::string& folder) { excluded_.Add(folder); }
    void ExcludeFolder(int folderFd) { excluded_.Add(folderFd); }
    // The entries the walks leave out below every source.
    void ExcludeEntries(ExclusionList patterns) { patterns_ = std::move(patterns); }

    // Adds the files below the folder (ending in "/") to FileCount; false only on abort.
    bool CountFiles(const std::string& folder);
    // The count becomes the gauge's maximum.
    void StartCopy();
    // Copies the contents of source (ending in "/") into the open destination
    // folder, sharing what is unchanged since its copy in earlierFd (the
    // source's folder in an earlier backup; -1 for none). False on abort or
    // when the destination failed as a whole; the failures of single entries
    // are in the failure log.
    bool CopyFolder(int destinationFd, const std::string& source, int earlierFd = -1);

    int FileCount() const { return fileCount_; }
    int CopiedCount() const { return copiedCount_; }
    const CopyTally& Tally() const { return tally_; }

private:
    struct OpenFolders;
    class CountPolicy;
    class CopyPolicy;

    ProgressCounts& view_;
    const std::stop_token stop_;
    FailureLog& failures_;
    int fileCount_ = 0;
    int copiedCount_ = 0;
    CopyTally tally_;
    FolderSet excluded_;
    ExclusionList patterns_;
    HardLinks hardLinks_;  // of the whole run
};

}  // namespace velko
