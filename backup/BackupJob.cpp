#include "BackupJob.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "BackupFolders.h"
#include "DatePattern.h"
#include "EarlierBackups.h"
#include "FileSystem.h"
#include "FolderCopy.h"
#include "FolderPath.h"
#include "LogBlock.h"
#include "PackSources.h"
#include "Retention.h"
#include "TargetFolder.h"
#include "UniqueFd.h"

namespace velko {
namespace {

// "path を作成できません: reason"; a link or a file in a level's place is named as such.
std::string CannotMake(const std::string& path, int error) {
    const char* reason = error == ELOOP     ? "シンボリックリンクです"
                         : error == ENOTDIR ? "フォルダではありません"
                                            : std::strerror(error);
    return path + " を作成できません: " + reason;
}

}  // namespace

BackupJob::BackupJob(JobPlan plan, const Clock& clock, ArchiverBinding& archiver,
                     JobObserver& observer, std::stop_token stop)
    : plan_(std::move(plan)),
      clock_(clock),
      archiver_(archiver),
      observer_(observer),
      stop_(stop),
      failures_(observer),
      walk_(observer, stop, failures_) {}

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
    Retention(rules, observer_, stop_).DeleteOldBackups(root);
    if (stop_.stop_requested()) return false;

    const std::string levels = FormatDateTime(settings.UseArchive ? "yymm/dd/" : "yymm/dd/hhnn/", backupMoment);
    TargetFolder made = MakeTargetFolder(root, levels);
    if (made.folder.Get() < 0) {
        failures_.Add(CannotMake(made.failedPath, made.error));
        failures_.Finish();
        return false;
    }
    const std::string target = root + levels;

    // The walks never enter the run's own output, wherever a source lies.
    walk_.ExcludeFolder(root);
    walk_.ExcludeFolder(made.folder.Get());
    walk_.ExcludeEntries(ExclusionList(settings.Exclusions));
    for (const std::string& cell : settings.Sources) {
        if (cell.empty()) continue;
        // A source gone since the check is told of by the copy or the archiver,
        // and so is one among the backups, which is not walked through at all.
        const std::string source = WithTrailingSlash(cell);
        if (IsExistingFolder(source) && !LiesAmongBackups(source, root) && !walk_.CountFiles(source)) return false;
    }
    const bool completed =
        (settings.UseArchive
             ? PackSources(plan_, made.folder.Get(), target, backupMoment, archiver_, stop_, failures_)
             : CopySources(root, levels, made.folder.Get(), target)) &&
        SyncToDisk(made.folder.Get(), target);
    failures_.Finish();
    return completed && failures_.Count() == 0;
}

bool BackupJob::CopySources(const std::string& root, const std::string& levels, int targetFd,
                            const std::string& targetFolder) {
    walk_.StartCopy();
    if (!CopyEachSource(root, levels, targetFd, targetFolder)) return false;
    const CopyTally& tally = walk_.Tally();
    observer_.AddLine(DetailLine(CopySummary(tally.copied, tally.bytesWritten, tally.shared)));
    return true;
}

bool BackupJob::CopyEachSource(const std::string& root, const std::string& levels, int targetFd,
                               const std::string& targetFolder) {
    // Unchanged files are shared with the newest earlier backup of their source.
    std::optional<EarlierBackups> earlier;
    if (plan_.settings.ShareUnchanged) {
        UniqueFd destination(OpenFolder(root));
        if (destination.Get() >= 0) earlier.emplace(std::move(destination), levels);
    }
    for (const std::string& cell : plan_.settings.Sources) {
        if (cell.empty()) continue;
        if (stop_.stop_requested()) return false;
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
        if (LiesAmongBackups(source, root)) {
            failures_.Add(source + " をコピーできません: バックアップ先のフォルダです");
            continue;
        }
        const std::string topFolder = targetFolder + parts.name;
        const std::string name = WithoutTrailingSlash(parts.name);
        const UniqueFd top = CreateFolderCopyAt(targetFd, name.c_str());
        if (top.Get() < 0) {
            const int error = errno;
            failures_.Add(CannotCopy(topFolder, error));
            if (IsDestinationWide(error)) return false;
            continue;
        }
        const UniqueFd earlierCopy = earlier ? earlier->NewestHolding(name) : UniqueFd();
        if (!walk_.CopyFolder(top.Get(), source, earlierCopy.Get())) return false;
        if (!FinishFolderCopy(source, top.Get())) {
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
bool BackupJob::SyncToDisk(int targetFd, const std::string& targetFolder) {
    if (syncfs(targetFd) == 0) return true;
    failures_.Add(targetFolder + " をディスクに書き込めません: " + std::strerror(errno));
    return false;
}

}  // namespace velko
