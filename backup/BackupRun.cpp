#include "BackupRun.h"

#include <cstdio>
#include <cstring>

#include "DatePattern.h"
#include "FileSystem.h"
#include "FolderCopy.h"
#include "FolderPath.h"
#include "IntOrDefault.h"
#include "Retention.h"
#include "SettingsStore.h"

namespace velko {
namespace {

constexpr const char* kMomentPattern = "yy/mm/dd hh:nn:ss";

bool InRange(std::int32_t value, std::int32_t low, std::int32_t high) {
    return value >= low && value <= high;
}

DateTime CutOff(DateTime start, std::int32_t keep, bool inMonths) {
    return inMonths ? MoveMonths(start, -keep) : start - keep;
}

// Paths travel to the archiver inside double quotes; a path holding one would
// change what the command says.
bool QuotesSafely(const std::string& text) {
    return text.find('"') == std::string::npos;
}

}  // namespace

BackupRun::BackupRun(ToolWindow& window, ProgressView& progress, RunLog& log,
                     ArchiverBinding& archiver, const Clock& clock, const std::string& exeFolder,
                     bool autoMode)
    : ExeFolder(WithTrailingSlash(exeFolder)),
      LogFolder(ExeFolder + "log/"),
      LogFileName(LogFolder + FormatDateTime("yymm", clock.Now()) + ".log"),
      AutoMode(autoMode),
      window_(window),
      progress_(progress),
      log_(log),
      archiver_(archiver),
      clock_(clock),
      walk_(progress, window, AbortRequested) {}

std::string BackupRun::SettingsPath() const {
    return SettingsFilePath(ExeFolder);
}

bool BackupRun::PrepareLog() {
    if (!IsExistingFolder(LogFolder) && !CreateFolder(LogFolder)) {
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

void BackupRun::Report(const std::string& message) {
    if (AutoMode)
        log_.AddLine("\t" + message);
    else
        window_.ShowMessage(message);
}

void BackupRun::SaveLog() {
    if (!log_.SaveLog(LogFileName))
        std::fprintf(stderr, "VelkoBackup: the run log %s cannot be written\n", LogFileName.c_str());
}

void BackupRun::EndRefusedRun() {
    log_.AddLine("\t異常終了しました。");
    log_.AddLine("END=" + FormatDateTime(kMomentPattern, clock_.Now()));
    SaveLog();
}

void BackupRun::ExecuteBackup(bool nullSender) {
    const DateTime start = clock_.Now();
    LogFileName = LogFolder + FormatDateTime("yymm", start) + ".log";
    log_.AddLine("START=" + FormatDateTime(kMomentPattern, start));

    const bool useArchive = window_.GatherSettings().UseArchive;
    if (useArchive && !ArchiverAvailable) {
        log_.AddLine("\tUnlha32.dll が見つかりません。");
        EndRefusedRun();
        return;
    }
    bool valid = false;
    try {
        valid = ValidateSettings(start);
    } catch (const SettingsWriteError& error) {
        // Interactively the error box shows it; unattended nobody would see it,
        // so the run ends in order and its block says why.
        if (!AutoMode) throw;
        log_.AddLine(std::string("\t") + error.what());
        EndRefusedRun();
        return;
    }
    if (!valid) {
        EndRefusedRun();
        return;
    }

    AbortRequested = false;
    // Nothing may start a second run while this one lets messages through.
    window_.SetRunning(true);
    if (!useArchive) {
        progress_.ShowProgress(nullSender);
        walk_.ResetCounts();
    }
    window_.ProcessPendingMessages();
    const bool done = MakeBackup();
    if (done)
        log_.AddLine("\tバックアップ正常終了");
    else if (AbortRequested)
        log_.AddLine("\tバックアップを中断しました");
    else
        log_.AddLine("\tバックアップの作成に失敗しました");
    if (!useArchive) progress_.HideProgress();
    window_.SetRunning(false);

    const DateTime end = clock_.Now();
    log_.AddLine("\t処理時間=" + FormatDateTime("hh:nn:ss", end - start));
    log_.AddLine("END=" + FormatDateTime(kMomentPattern, end));
    SaveLog();
}

bool BackupRun::MakeBackup() {
    const DateTime backupMoment = clock_.Now();
    const BackupSettings settings = window_.GatherSettings();
    const std::string root = WithTrailingSlash(settings.Destination);

    RetentionRules rules;
    rules.DeleteEnabled = settings.DeleteEnabled;
    rules.DeleteBefore = DeleteBefore;
    rules.ForceDeleteEnabled = settings.ForceDeleteEnabled;
    rules.ForceDeleteBefore = ForceDeleteBefore;
    rules.DeleteDays = settings.DeleteDays;
    Retention(rules, log_, AbortRequested).DeleteOldBackups(root);

    const std::string target =
        root + FormatDateTime(settings.UseArchive ? "yymm/dd/" : "yymm/dd/hhnn/", backupMoment);
    if (!ForceFolders(target)) return false;

    // A destination inside a source must not be copied into itself.
    walk_.ExcludeFolder(root);
    for (const std::string& cell : settings.Sources) {
        if (cell.empty()) continue;
        const std::string source = WithTrailingSlash(cell);
        if (!IsExistingFolder(source) || !walk_.CountFiles(source)) return false;
    }
    return settings.UseArchive ? PackSources(settings, target, backupMoment)
                               : CopySources(settings, target);
}

bool BackupRun::PackSources(const BackupSettings& settings, const std::string& targetFolder,
                            DateTime backupMoment) {
    const std::string archiveName = FormatDateTime("yymmdd_hhnn", backupMoment) + ".lzh";
    archiver_.UnlhaSetBackGroundMode(false);
    if (!QuotesSafely(targetFolder)) return false;
    LhaArchiveArg = "a -x1 -r2 \"" + targetFolder + archiveName + "\" ";
    for (const std::string& cell : settings.Sources) {
        if (cell.empty()) continue;
        const SourceParts parts = SplitSource(WithTrailingSlash(cell));
        if (!QuotesSafely(cell)) return false;
        LhaBaseArg = "\"" + parts.parent + "\" ";
        const std::string commandLine = LhaArchiveArg + LhaBaseArg + "\"" + parts.name + "*\"";
        std::string output;
        if (archiver_.Unlha(window_.WindowHandle(), commandLine, output, 0) != 0) return false;
    }
    return true;
}

bool BackupRun::CopySources(const BackupSettings& settings, const std::string& targetFolder) {
    walk_.StartCopy();
    for (const std::string& cell : settings.Sources) {
        if (cell.empty()) continue;
        const std::string source = WithTrailingSlash(cell);
        if (!IsExistingFolder(source)) return false;
        const SourceParts parts = SplitSource(source);
        if (parts.parent.empty()) return false;
        const std::string topFolder = targetFolder + parts.name;
        if (!CreateFolderCopy(topFolder) || !walk_.CopyFolder(topFolder, source) ||
            !FinishFolderCopy(source, topFolder))
            return false;
    }
    return true;
}

bool BackupRun::ValidateSettings(DateTime start) {
    const BackupSettings settings = window_.GatherSettings();
    const auto fail = [this](SettingsPlace place, const std::string& message) {
        window_.ShowSettingsPlace(place);
        Report(message);
        return false;
    };

    for (const std::string& cell : settings.Times) {
        if (cell.empty()) continue;
        if (cell.size() != 4 || !InRange(IntOrDefault(cell.substr(0, 2), -1), 0, 23))
            return fail(SettingsPlace::TimeGrid, "[" + cell + "]時間の設定に誤りがあります。");
        if (!InRange(IntOrDefault(cell.substr(2, 2), -1), 0, 59))
            return fail(SettingsPlace::TimeGrid, "[" + cell + "]分の設定に誤りがあります。");
    }
    if (!IsExistingFolder(settings.Destination))
        return fail(SettingsPlace::Destination, "バックアップ先のフォルダが存在しません");
    for (const std::string& cell : settings.Sources) {
        if (!cell.empty() && !IsExistingFolder(cell))
            return fail(SettingsPlace::SourceGrid,
                        "PATH=" + cell + "バックアップ元のフォルダが存在しません");
    }

    if (settings.DeleteEnabled)
        DeleteBefore = CutOff(start, settings.DeleteKeep, settings.DeleteInMonths);
    if (settings.ForceDeleteEnabled)
        ForceDeleteBefore = CutOff(start, settings.ForceDeleteKeep, settings.ForceDeleteInMonths);
    if (settings.DeleteEnabled && settings.ForceDeleteEnabled && ForceDeleteBefore >= DeleteBefore)
        Report("警告：「削除対象」が有効にならないような「強制削除」設定になってます");

    WriteSettings(SettingsPath(), settings);
    window_.SettingsSaved();
    return true;
}

bool IsAutoCommandLine(int argc, const char* const* argv) {
    return argc == 2 && std::strcmp(argv[1], "/AUTO") == 0;
}

}  // namespace velko
