#include "BackupJob.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "DatePattern.h"
#include "FileSystem.h"
#include "FolderCopy.h"
#include "FolderPath.h"
#include "PackSources.h"
#include "Retention.h"
#include "UniqueFd.h"

namespace velko {

BackupJob::BackupJob(JobPlan plan, const Clock& clock, ArchiverBinding& archiver,
                     JobObserver& observer, const std::atomic<bool>& abortRequested)
    : plan_(std::move(plan)),
      clock_(clock),
      archiver_(archiver),
      observer_(observer),
      abortRequested_(abortRequested),
      failures_(observer),
      walk_(observer, abortRequested, failures_) {}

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
    if (!ForceFolders(target)) {
        failures_.Add(target + " を作成できません: " + std::strerror(errno));
        failures_.Finish();
        return false;
    }

    // The walks never enter the run's own output, wherever a source lies.
    walk_.ExcludeFolder(root);
    walk_.ExcludeFolder(target);
    walk_.ExcludeEntries(ExclusionList(settings.Exclusions));
    for (const std::string& cell : settings.Sources) {
        if (cell.empty()) continue;
        // A source gone since the check is told of by the copy or the archiver,
        // and so is one in the destination, which is not walked through at all.
        const std::string source = WithTrailingSlash(cell);
        if (IsExistingFolder(source) && !IsSameOrInside(source, root) && !walk_.CountFiles(source)) return false;
    }
    const bool completed =
        (settings.UseArchive ? PackSources(plan_, target, backupMoment, archiver_, abortRequested_, failures_)
                             : CopySources(root, target)) &&
        SyncToDisk(target);
    failures_.Finish();
    return completed && failures_.Count() == 0;
}

bool BackupJob::CopySources(const std::string& root, const std::string& targetFolder) {
    walk_.StartCopy();
    for (const std::string& cell : plan_.settings.Sources) {
        if (cell.empty()) continue;
        if (abortRequested_) return false;
        const std::string source = WithTrailingSlash(cell);
        if (!IsExistingFolder(source)) {
            failures_.Add("PATH=" + cell + "バックアップ元のフォルダが存在しません");
            continue;
        }
        const SourceParts parts = SplitSource(source);
        if (parts.parent.empty()) {
            failures_.Add(source + " をコピーできません: ルートフォルダはコピーしません");
            continue;
        }
        // Copying the backups into themselves is never wanted, in either mode.
        if (IsSameOrInside(source, root)) {
            failures_.Add(source + " をコピーできません: バックアップ先のフォルダです");
            continue;
        }
        const std::string topFolder = targetFolder + parts.name;
        if (!CreateFolderCopy(topFolder)) {
            const int error = errno;
            failures_.Add(CannotCopy(topFolder, error));
            if (IsDestinationWide(error)) return false;
            continue;
        }
        if (!walk_.CopyFolder(topFolder, source)) return false;
        if (!FinishFolderCopy(source, topFolder)) {
            const int error = errno;
            failures_.Add(CannotCopy(source, error));
            if (IsDestinationWide(error)) return false;
        }
    }
    return true;
}

// What was written is on disk before the run may call itself done: one sync of
// the destination's file system, so that a disk pulled out right after the
// success line holds the backup, its day folders included.
bool BackupJob::SyncToDisk(const std::string& targetFolder) {
    const UniqueFd folder(OpenFolder(targetFolder));
    if (folder.Get() >= 0 && syncfs(folder.Get()) == 0) return true;
    failures_.Add(targetFolder + " をディスクに書き込めません: " + std::strerror(errno));
    return false;
}

}  // namespace velko
