#pragma once
// Archive mode of a run's job: every source into one archive, through the
// archiver library, one add command per source.

#include <atomic>
#include <string>

#include "ArchiverBinding.h"
#include "BackupJob.h"
#include "DateTime.h"
#include "FailureLog.h"

namespace velko {

// targetFolder is the run's day folder; the archive is named by backupMoment.
// True when every source was packed.
bool PackSources(const JobPlan& plan, const std::string& targetFolder, DateTime backupMoment,
                 ArchiverBinding& archiver, const std::atomic<bool>& abortRequested, FailureLog& failures);

}  // namespace velko
