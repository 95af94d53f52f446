#pragma once
// The frame of a run (what the Execute button and "/AUTO" start) and the save
// of the settings, with the state the windows see. The frame has two halves
// around the job: BeginRun writes the START line, refuses what cannot run,
// checks and saves the settings and hands out the run's session; EndRun takes
// the session back, writes the outcome, the processing time and the END line
// and saves the log. Between them the job (BackupJob) may run on a thread of
// its own.

#include <memory>
#include <optional>
#include <string>

#include "ArchiverBinding.h"
#include "BackupJob.h"
#include "Clock.h"
#include "DateTime.h"
#include "ProgramFolders.h"
#include "ProgressView.h"
#include "RunLog.h"
#include "RunSession.h"
#include "ToolWindow.h"

namespace velko {

// How a run ended, as the exit status of an unattended run tells it.
enum class RunOutcome {
    Succeeded = 0,  // "バックアップ正常終了" was logged
    Failed = 1,     // the backup failed or was aborted
    Refused = 2,    // the settings check, the archiver or the settings file refused it
};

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

    // The first half of the frame. Nothing when the run was refused: its block
    // is then complete and saved. Otherwise the progress window is shown (copy
    // mode), the window is locked, and the session is the caller's until it
    // hands it to EndRun. The run uses the settings as the window shows them,
    // and saves those. A run started without a sender (the unattended run)
    // shows its percentage in the application title. Interactively, an
    // unwritable settings file ends the frame right after the START line with
    // SettingsWriteError; unattended, the run logs it and is refused.
    std::optional<RunSession> BeginRun(bool nullSender);
    // The second half, once the session's job returned done.
    RunOutcome EndRun(RunSession session, bool done);
    // The job of a session; it stops when the session is asked to.
    std::unique_ptr<BackupJob> MakeJob(const RunSession& session, JobObserver& observer);

    // Checks the window's settings, reports what the check found (a message
    // box, or a tab line unattended), and saves them when they pass. Throws
    // SettingsWriteError when the file cannot be written.
    bool ValidateAndSave(DateTime start);

    // Run state, as the window and the progress window see it.
    const std::string ExeFolder;
    // Decided once, at the start: the settings file and the log stay together.
    const ProgramFolders Folders;
    const std::string LogFolder;
    std::string LogFileName;
    const bool AutoMode;
    bool ArchiverAvailable = false;

private:
    // The check and the save of the settings the run or the button gathered;
    // nothing when they do not pass.
    std::optional<SettingsCheck> CheckAndSave(const BackupSettings& settings, DateTime start);
    bool SaveLog(const std::string& fileName);
    void EndRefusedRun();

    ToolWindow& window_;
    ProgressView& progress_;
    RunLog& log_;
    ArchiverBinding& archiver_;
    const Clock& clock_;
};

// True when the command line asks for the unattended run: exactly one argument,
// byte for byte "/AUTO".
bool IsAutoCommandLine(int argc, const char* const* argv);

}  // namespace velko
