#include "BackupJob.h"

#include "DatePattern.h"
#include "FileSystem.h"
#include "FolderPath.h"
#include "Retention.h"

namespace velko {
namespace {

// Paths travel to the archiver inside double quotes; a path holding one would
// change what the command says.
bool QuotesSafely(const std::string& text) {
    return text.find('"') == std::string::npos;
}

}  // namespace

BackupJob::BackupJob(JobPlan plan, const Clock& clock, ArchiverBinding& archiver,
                     JobObserver& observer, const std::atomic<bool>& abortRequested)
    : plan_(std::move(plan)),
      clock_(clock),
      archiver_(archiver),
      observer_(observer),
      abortRequested_(abortRequested),
      walk_(observer, abortRequested) {}

bool BackupJob::MakeBackup() {
    const DateTime backupMoment = clock_.Now();
    const BackupSettings& settings = plan_.settings;
    const std::string root = WithTrailingSlash(settings.Destination);

    RetentionRules rules;
    rules.DeleteEnabled = settings.DeleteEnabled;
    rules.DeleteBefore = plan_.DeleteBefore;
    rules.ForceDeleteEnabled = settings.ForceDeleteEnabled;
    rules.ForceDeleteBefore = plan_.ForceDeleteBefore;
    rules.DeleteDays = settings.DeleteDays;
    Retention(rules, observer_, abortRequested_).DeleteOldBackups(root);
    if (abortRequested_) return false;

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
    return settings.UseArchive ? PackSources(target, backupMoment) : CopySources(target);
}

bool BackupJob::PackSources(const std::string& targetFolder, DateTime backupMoment) {
    const std::string archiveName = FormatDateTime("yymmdd_hhnn", backupMoment) + ".lzh";
    archiver_.UnlhaSetBackGroundMode(false);
    if (!QuotesSafely(targetFolder)) return false;
    const std::string LhaArchiveArg = "a -x1 -r2 \"" + targetFolder + archiveName + "\" ";
    for (const std::string& cell : plan_.settings.Sources) {
        if (cell.empty()) continue;
        if (abortRequested_ || !QuotesSafely(cell)) return false;
        const SourceParts parts = SplitSource(WithTrailingSlash(cell));
        const std::string LhaBaseArg = "\"" + parts.parent + "\" ";
        const std::string commandLine = LhaArchiveArg + LhaBaseArg + "\"" + parts.name + "*\"";
        std::string output;
        if (archiver_.Unlha(plan_.windowHandle, commandLine, output, 0) != 0) return false;
    }
    return true;
}

bool BackupJob::CopySources(const std::string& targetFolder) {
    walk_.StartCopy();
    for (const std::string& cell : plan_.settings.Sources) {
        if (cell.empty()) continue;
        const std::string source = WithTrailingSlash(cell);
        if (!IsExistingFolder(source)) return false;
        const SourceParts parts = SplitSource(source);
        if (parts.parent.empty()) return false;
        const std::string topFolder = targetFolder + parts.name;
        if (!CreateFolder(topFolder) || !walk_.CopyFolder(topFolder, source)) return false;
    }
    return true;
}

}  // namespace velko
