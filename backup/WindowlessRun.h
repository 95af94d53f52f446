#pragma once
// The unattended run where nothing can be shown: no window, no display, no
// progress; the saved settings, the job on this thread and the month's log.

#include <string>

#include "ArchiverBinding.h"
#include "BackupRun.h"
#include "Clock.h"

namespace velko {

// Runs one backup with the settings file of the program folder exeFolder, as
// the unattended run of the settings window does.
RunOutcome RunWithoutWindows(const std::string& exeFolder, const Clock& clock, ArchiverBinding& archiver);

}  // namespace velko
