#pragma once
// The backup tool's run state and its three operations: the frame of a run
// (what the Execute button and "/AUTO" start), the job, and the settings check.
// The settings window owns one of these and forwards to it.

#include <string>

#include "ArchiverBinding.h"
#include "Clock.h"
#include "CopyWalk.h"
#include "DateTime.h"
#include "ProgressView.h"
#include "RunLog.h"
#include "ToolWindow.h"

namespace velko {

class BackupRun {
public:
    BackupRun(ToolWindow& window, ProgressView& progress, RunLog& log, ArchiverBinding& archiver,
              const Clock& clock, const std::string& exeFolder, bool autoMode);

    // The settings file, beside the program or in the user's folders (ProgramFolders.h).
    std::string SettingsPath() const;

    // The log steps of the window's start sequence: makes the log folder (one
    // level) and loads the month's log. When the folder can be neither found
    // nor made, adds the failure line and returns false; the start sequence
    // then ends there.
    bool PrepareLog();
    // Records whether the archiver is there; returns the text of the version label.
    std::string RecordArchiver();

    // The frame of a run: START line, refusals, progress window, job, outcome,
    // processing time, END line, saving the log. A run started without a
    // sender (the unattended run) shows its percentage in the application title.
    // Interactively, an unwritable settings file ends the frame right after the
    // START line with SettingsWriteError; unattended, the run logs it and ends.
    void ExecuteBackup(bool nullSender);
    // The job: retention, the dated target folder, counting, then archive or copy.
    bool MakeBackup();
    // Checks times, destination and sources, computes the cut-offs, warns about a
    // useless ordinary rule and saves the settings. False when a check failed
    // (already reported).
    bool ValidateSettings(DateTime start);

    // Run state, as the window and the progress window see it.
    const std::string ExeFolder;
    const std::string LogFolder;
    std::string LogFileName;
    const bool AutoMode;
    bool ArchiverAvailable = false;
    bool AbortRequested = false;
    DateTime DeleteBefore = 0;
    DateTime ForceDeleteBefore = 0;
    std::string LhaArchiveArg;
    std::string LhaBaseArg;

private:
    // A check's message: a message box interactively, a tab line unattended.
    void Report(const std::string& message);
    void SaveLog();
    void EndRefusedRun();
    bool PackSources(const BackupSettings& settings, const std::string& targetFolder,
                     DateTime backupMoment);
    bool CopySources(const BackupSettings& settings, const std::string& targetFolder);

    ToolWindow& window_;
    ProgressView& progress_;
    RunLog& log_;
    ArchiverBinding& archiver_;
    const Clock& clock_;
    CopyWalk walk_;
};

// True when the command line asks for the unattended run: exactly one argument,
// byte for byte "/AUTO".
bool IsAutoCommandLine(int argc, const char* const* argv);

}  // namespace velko
