#pragma once
// The job of a run: deleting old backups, making the dated target folder,
// counting the sources, then copying them or packing them into one archive.
// It takes its settings as a value and reports only through its observer, so
// it may run on a thread of its own; it looks at the abort request at every
// entry it visits and before every deletion.

#include <cstdint>
#include <stop_token>

#include "ArchiverBinding.h"
#include "BackupSettings.h"
#include "Clock.h"
#include "CopyWalk.h"
#include "DateTime.h"
#include "CopyFailure.h"
#include "FailureLog.h"
#include "JobObserver.h"

namespace velko {

// What the frame of a run hands to its job.
struct JobPlan {
    BackupSettings settings;
    DateTime DeleteBefore = 0;
    DateTime ForceDeleteBefore = 0;
    std::uintptr_t windowHandle = 0;  // the owner window handed to the archiver
};

class BackupJob {
public:
    BackupJob(JobPlan plan, const Clock& clock, ArchiverBinding& archiver, JobObserver& observer,
              std::stop_token stop);

    // True when every step succeeded.
    bool MakeBackup();

private:
    // targetFd is the run's dated folder (levels below root), open;
    // targetFolder its path, for the log. Once every source is done, tells
    // in one line what was saved.
    bool CopySources(const std::string& root, const std::string& levels, int targetFd,
                     const std::string& targetFolder);
    bool CopyEachSource(const std::string& root, const std::string& levels, int targetFd,
                        const std::string& targetFolder);
    bool SyncToDisk(int targetFd, const std::string& targetFolder);

    const JobPlan plan_;
    const Clock& clock_;
    ArchiverBinding& archiver_;
    JobObserver& observer_;
    const std::stop_token stop_;
    FailureLog failures_;
    CopyWalk walk_;
};

}  // namespace velko
