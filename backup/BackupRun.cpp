#include "BackupRun.h"

#include <cstdio>
#include <cstring>

#include "DatePattern.h"
#include "FileSystem.h"
#include "FolderPath.h"
#include "SettingsStore.h"

namespace velko {
namespace {

constexpr const char* kMomentPattern = "yy/mm/dd hh:nn:ss";

}  // namespace

BackupRun::BackupRun(ToolWindow& window, ProgressView& progress, RunLog& log,
                     ArchiverBinding& archiver, const Clock& clock, const std::string& exeFolder,
                     bool autoMode)
    : ExeFolder(WithTrailingSlash(exeFolder)),
      Folders(PrepareProgramFolders(ExeFolder)),
      LogFolder(Folders.LogFolder),
      LogFileName(LogFolder + FormatDateTime("yymm", clock.Now()) + ".log"),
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
    ArchiverAvailable = archiver_.UnlhaLoaded();
    return LhaVersionLabel(archiver_);
}

bool BackupRun::SaveLog() {
    if (log_.SaveLog(LogFileName)) return true;
    std::fprintf(stderr, "VelkoBackup: the run log %s cannot be written; %s\n", LogFileName.c_str(),
                 log_.KeptAside() ? "this run's lines are beside it" : "this run's lines are lost");
    return false;
}

void BackupRun::EndRefusedRun() {
    log_.AddLine("\t異常終了しました。");
    log_.AddLine("END=" + FormatDateTime(kMomentPattern, clock_.Now()));
    SaveLog();
}

bool BackupRun::ValidateAndSave(DateTime start) {
    return CheckAndSave(window_.GatherSettings(), start);
}

bool BackupRun::CheckAndSave(const BackupSettings& settings, DateTime start) {
    const SettingsCheck check = ValidateSettings(settings, start);
    for (const SettingsProblem& problem : check.problems) {
        if (problem.place) window_.ShowSettingsPlace(*problem.place);
        if (AutoMode)
            log_.AddLine("\t" + problem.message);
        else
            window_.ShowMessage(problem.message);
    }
    if (!check.Passed()) return false;
    DeleteBefore = check.DeleteBefore;
    ForceDeleteBefore = check.ForceDeleteBefore;
    WriteSettings(SettingsPath(), settings);
    window_.SettingsSaved();
    return true;
}

std::optional<JobPlan> BackupRun::BeginRun(bool nullSender) {
    start_ = clock_.Now();
    LogFileName = LogFolder + FormatDateTime("yymm", start_) + ".log";
    log_.AddLine("START=" + FormatDateTime(kMomentPattern, start_));

    const BackupSettings settings = window_.GatherSettings();
    copyMode_ = !settings.UseArchive;
    if (!copyMode_ && !ArchiverAvailable) {
        log_.AddLine("\tUnlha32.dll が見つかりません。");
        EndRefusedRun();
        return std::nullopt;
    }
    bool valid = false;
    try {
        valid = CheckAndSave(settings, start_);
    } catch (const SettingsWriteError& error) {
        // Interactively the error box shows it; unattended nobody would see it,
        // so the run ends in order and its block says why.
        if (!AutoMode) throw;
        log_.AddLine(std::string("\t") + error.what());
    }
    if (!valid) {
        EndRefusedRun();
        return std::nullopt;
    }

    AbortRequested = false;
    // Nothing may start a second run while this one goes on.
    window_.SetRunning(true);
    if (copyMode_) progress_.ShowProgress(nullSender);
    return JobPlan{settings, DeleteBefore, ForceDeleteBefore, window_.WindowHandle()};
}

RunOutcome BackupRun::EndRun(bool done) {
    if (done)
        log_.AddLine("\tバックアップ正常終了");
    else if (AbortRequested)
        log_.AddLine("\tバックアップを中断しました");
    else
        log_.AddLine("\tバックアップの作成に失敗しました");
    if (copyMode_) progress_.HideProgress();
    window_.SetRunning(false);

    const DateTime end = clock_.Now();
    log_.AddLine("\t処理時間=" + FormatDateTime("hh:nn:ss", end - start_));
    log_.AddLine("END=" + FormatDateTime(kMomentPattern, end));
    // A run whose log is not where the user looks has not ended well.
    return SaveLog() && done ? RunOutcome::Succeeded : RunOutcome::Failed;
}

std::unique_ptr<BackupJob> BackupRun::MakeJob(JobPlan plan, JobObserver& observer) {
    return std::make_unique<BackupJob>(std::move(plan), clock_, archiver_, observer, AbortRequested);
}

RunOutcome BackupRun::ExecuteBackup(bool nullSender, JobObserver& observer) {
    std::optional<JobPlan> plan = BeginRun(nullSender);
    if (!plan) return RunOutcome::Refused;
    return EndRun(MakeJob(std::move(*plan), observer)->MakeBackup());
}

bool IsAutoCommandLine(int argc, const char* const* argv) {
    return argc == 2 && std::strcmp(argv[1], "/AUTO") == 0;
}

}  // namespace velko
