#pragma once
// Archive mode of a run's job: every source into one archive, through the
// archiver library, one add command per source, then the archive read back.
// Every failure goes into the failure log: an entry the archiver left out
// (the other sources are still packed), a source that lies in the
// destination (not packed), a failure of the archive as a whole (the run
// ends there) and a member that does not read back.

#include <string>
#include <stop_token>

#include "ArchiverBinding.h"
#include "BackupJob.h"
#include "DateTime.h"
#include "FailureLog.h"

namespace velko {

// targetFd is the run's day folder, open, and targetFolder its path for the
// log; the archive is named by backupMoment. True when every source was packed
// whole and the archive read back sound.
bool PackSources(const JobPlan& plan, int targetFd, const std::string& targetFolder, DateTime backupMoment,
                 ArchiverBinding& archiver, std::stop_token stop, FailureLog& failures);

}  // namespace velko
