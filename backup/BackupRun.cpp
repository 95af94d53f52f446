/*
 * Drives one run as the window sees it. The constructor derives the program folders and this
 * month's log file. RecordArchiver sets the flag that BeginRun reads. BeginRun logs the start and
 * checks and saves the settings. A refusal logs its outcome and end and saves the log there. On
 * success it marks the window running and hands back a RunSession holding the JobPlan. MakeJob
 * builds the BackupJob from that session, and EndRun closes the log block and saves it.
 */
#include "BackupRun.h"

#include <cstdio>
#include <cstring>

#include "BlockNotice.h"
#include "FileSystem.h"
#include "FolderPath.h"
#include "LogBlock.h"
#include "SettingsStore.h"

namespace velko {

// Each initializer uses the one before it (Folders from ExeFolder, LogFolder from Folders,
// LogFileName from LogFolder), so these members must stay declared in this order.
BackupRun::BackupRun(ToolWindow& window, ProgressView& progress, RunLog& log,
                     ArchiverBinding& archiver, const Clock& clock, const std::string& exeFolder,
                     bool autoMode)
    : ExeFolder(WithTrailingSlash(exeFolder)),
      Folders(PrepareProgramFolders(ExeFolder)),
      LogFolder(Folders.LogFolder),
      LogFileName(MonthLogFile(LogFolder, clock.Now())),
      AutoMode(autoMode),
      window_(window),
      progress_(progress),
      log_(log),
      archiver_(archiver),
      clock_(clock) {}

std::string BackupRun::SettingsPath() const {
    return SettingsFilePath(Folders.SettingsFolder);
}

bool BackupRun::PrepareLog() {
    // The log names its user's folders and files: theirs alone.
    if (!IsExistingFolder(LogFolder) && !CreateFolder(LogFolder, 0700)) {
        log_.AddLine("LOG格納フォルダの作成に失敗しました");
        return false;
    }
    log_.LoadLog(LogFileName);
    return true;
}

std::string BackupRun::RecordArchiver() {
    // BeginRun refuses archive runs by this flag, so this call must come before any run.
    ArchiverAvailable = archiver_.UnlhaLoaded();
    return LhaVersionLabel(archiver_);
}

bool BackupRun::SaveLog(const std::string& fileName) {
    if (log_.SaveLog(fileName)) return true;
    // The log file itself cannot carry this message, so it goes to standard error.
    std::fprintf(stderr, "VelkoBackup: the run log %s cannot be written; %s\n", fileName.c_str(),
                 log_.KeptAside() ? "this run's lines are beside it" : "this run's lines are lost");
    return false;
}

void BackupRun::EndRefusedRun() {
    log_.AddLine(OutcomeLine(BlockOutcome::Refused));
    log_.AddLine(EndLine(clock_.Now()));
    SaveLog(LogFileName);
}

bool BackupRun::ValidateAndSave(DateTime start) {
    return CheckAndSave(window_.GatherSettings(), start).has_value();
}

std::optional<SettingsCheck> BackupRun::CheckAndSave(const BackupSettings& settings, DateTime start) {
    SettingsCheck check = ValidateSettings(settings, start);
    // Each problem is shown: its place is marked in the window, and its message goes to the log in
    // auto mode or to a message box otherwise.
    for (const SettingsProblem& problem : check.problems) {
        if (problem.place) window_.ShowSettingsPlace(*problem.place);
        if (AutoMode)
            log_.AddLine(DetailLine(problem.message));
        else
            window_.ShowMessage(problem.message);
    }
    // A failed check writes nothing, so the saved settings stay as they were.
    if (!check.Passed()) return std::nullopt;
    WriteSettings(SettingsPath(), settings);
    window_.SettingsSaved();
    return check;
}

std::optional<RunSession> BackupRun::BeginRun(bool nullSender) {
    const DateTime start = clock_.Now();
    // Taken again from the run's start, so a program left open across a month's end writes into
    // the new month's file.
    LogFileName = MonthLogFile(LogFolder, start);
    log_.AddLine(StartLine(start));

    const BackupSettings settings = AsShownInWindow(window_.GatherSettings());
    // Refused before the settings are checked or saved.
    if (settings.UseArchive && !ArchiverAvailable) {
        log_.AddLine(DetailLine("Unlha32.dll が見つかりません。"));
        EndRefusedRun();
        return std::nullopt;
    }
    std::optional<SettingsCheck> check;
    try {
        check = CheckAndSave(settings, start);
    } catch (const SettingsWriteError& error) {
        // Interactively the error box shows it; unattended nobody would see it,
        // so the run ends in order and its block says why.
        if (!AutoMode) throw;
        // check stays empty here, so the run is refused just below.
        log_.AddLine(DetailLine(error.what()));
    }
    if (!check) {
        EndRefusedRun();
        return std::nullopt;
    }

    // Nothing may start a second run while this one goes on.
    window_.SetRunning(true);
    if (!settings.UseArchive) progress_.ShowProgress(nullSender);
    return RunSession(start, LogFileName,
                      JobPlan{settings, check->DeleteBefore, check->ForceDeleteBefore, window_.WindowHandle()});
}

RunOutcome BackupRun::EndRun(RunSession session, bool done) {
    // Success wins; otherwise a stop request tells an abort from a failure.
    const BlockOutcome outcome = done                      ? BlockOutcome::Succeeded
                                 : session.StopRequested() ? BlockOutcome::Aborted
                                                           : BlockOutcome::Failed;
    log_.AddLine(OutcomeLine(outcome));
    // Matches BeginRun, which shows progress only in copy mode.
    if (!session.Plan().settings.UseArchive) progress_.HideProgress();
    window_.SetRunning(false);

    const DateTime end = clock_.Now();
    log_.AddLine(ProcessingTimeLine(end - session.Start()));
    log_.AddLine(EndLine(end));
    // A run whose log is not where the user looks has not ended well.
    return SaveLog(session.LogFile()) && done ? RunOutcome::Succeeded : RunOutcome::Failed;
}

std::unique_ptr<BackupJob> BackupRun::MakeJob(const RunSession& session, JobObserver& observer) {
    return std::make_unique<BackupJob>(session.Plan(), clock_, archiver_, observer, session.StopToken());
}

bool IsAutoCommandLine(int argc, const char* const* argv) {
    // Only exactly one argument, spelled "/AUTO" in that case, selects auto mode.
    return argc == 2 && std::strcmp(argv[1], "/AUTO") == 0;
}

}  // namespace velko
