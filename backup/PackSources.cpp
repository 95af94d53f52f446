#include "PackSources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "ArchiveReadBack.h"
#include "BackupFolders.h"
#include "DatePattern.h"
#include "FileSystem.h"
#include "FolderPath.h"

namespace velko {
namespace {

// Room for the archiver's report: some hundred failure lines.
constexpr std::uint32_t kReportSize = 64 * 1024;

std::string CannotArchive(const std::string& path, const std::string& reason) {
    return path + " をアーカイブできません: " + reason;
}

// Paths travel to the archiver inside double quotes; a path holding one would
// change what the command says.
bool QuotesSafely(const std::string& text) {
    return text.find('"') == std::string::npos;
}

// Why an archive that is there already may not be extended, or nothing when
// it may: only a file of the runner's own that nobody else can write to.
// Extending another user's file would give that user the archive's content.
std::optional<std::string> RefusedArchive(int folderFd, const std::string& name) {
    struct stat st {};
    if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    if (S_ISLNK(st.st_mode)) return "シンボリックリンクです";
    if (!S_ISREG(st.st_mode)) return "通常のファイルではありません";
    if (st.st_uid != geteuid()) return "他のユーザーのファイルです";
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "他のユーザーも書き込めるファイルです";
    return std::nullopt;
}

// Logs the archiver's report, one line "<path>\t<reason>" for each failure, and
// tells the read-back which entries were left out. The archiver knows the day
// folder as commandFolder; the log names it by its path.
void LogReport(const std::string& report, std::int32_t result, const std::string& archive,
               const std::string& commandFolder, const std::string& targetFolder, FailureLog& failures,
               ArchiveReadBack& readBack) {
    bool anyLine = false;
    for (std::size_t begin = 0; begin < report.size();) {
        std::size_t end = report.find('\n', begin);
        if (end == std::string::npos) end = report.size();
        const std::string line = report.substr(begin, end - begin);
        begin = end + 1;
        if (line.empty()) continue;
        anyLine = true;
        // The reason holds no tab; a path may.
        const std::size_t tab = line.rfind('\t');
        if (tab == std::string::npos) {
            failures.Add(CannotArchive(archive, line));
            continue;
        }
        std::string path = line.substr(0, tab);
        if (path.starts_with(commandFolder)) path = targetFolder + path.substr(commandFolder.size());
        failures.Add(CannotArchive(path, line.substr(tab + 1)));
        readBack.LeftOut(path);
    }
    if (!anyLine) {
        char code[48];
        std::snprintf(code, sizeof code, "the archiver failed with code 0x%X", static_cast<unsigned>(result));
        failures.Add(CannotArchive(archive, code));
    }
}

}  // namespace

bool PackSources(const JobPlan& plan, int targetFd, const std::string& targetFolder, DateTime backupMoment,
                 ArchiverBinding& archiver, std::stop_token stop, FailureLog& failures) {
    const std::string archiveName = FormatDateTime("yymmdd_hhnn", backupMoment) + ".lzh";
    const std::string archive = targetFolder + archiveName;
    // The archiver reaches the day folder through the run's own descriptor of
    // it: nobody can swap a level of the path for a link in the meantime.
    const std::string commandFolder = "/proc/self/fd/" + std::to_string(targetFd) + "/";
    const std::string commandArchive = commandFolder + archiveName;
    const std::string destination = WithTrailingSlash(plan.settings.Destination);
    archiver.UnlhaSetBackGroundMode(false);
    if (!QuotesSafely(destination)) {
        failures.Add(CannotArchive(archive, "the path holds a double quote"));
        return false;
    }
    if (const std::optional<std::string> refusal = RefusedArchive(targetFd, archiveName)) {
        failures.Add(archive + " に書き込めません: " + *refusal);
        return false;
    }
    // The exclusion patterns go to the archiver as they were written.
    const ExclusionList patterns(plan.settings.Exclusions);
    std::string LhaPatternArg;
    for (const std::string& pattern : patterns.Texts()) {
        if (!QuotesSafely(pattern)) {
            failures.Add(CannotArchive(archive, "an exclusion pattern holds a double quote"));
            return false;
        }
        LhaPatternArg += "-p\"" + pattern + "\" ";
    }
    // The destination is left out wherever the archiver meets it: below a
    // source, every archive would otherwise hold all the earlier ones.
    const std::string LhaArchiveArg = "a -x1 -r2 -e\"" + destination + "\" \"" + commandArchive + "\" ";
    ArchiveReadBack readBack(destination, stop);
    // A stop request reaches the archiver in the middle of its command too.
    archiver.UnlhaSetCancel(false);
    const std::stop_callback cancel(stop, [&archiver] { archiver.UnlhaSetCancel(true); });
    bool complete = true;
    bool packedAny = false;
    for (const std::string& cell : plan.settings.Sources) {
        if (cell.empty()) continue;
        if (stop.stop_requested()) return false;
        const std::string source = WithTrailingSlash(cell);
        if (!QuotesSafely(source)) {
            failures.Add(CannotArchive(source, "the path holds a double quote"));
            complete = false;
            continue;
        }
        if (LiesAmongBackups(source, destination)) {
            failures.Add(CannotArchive(source, "it lies in the destination, which holds the backups"));
            complete = false;
            continue;
        }
        const SourceParts parts = SplitSource(source);
        readBack.ExpectSource(source, parts.name == "/" ? std::string() : parts.name, patterns);
        const std::string LhaBaseArg = "\"" + parts.parent + "\" ";
        const std::string commandLine = LhaArchiveArg + LhaPatternArg + LhaBaseArg + "\"" + parts.name + "*\"";
        std::string output;
        const std::int32_t result = archiver.Unlha(plan.windowHandle, commandLine, output, kReportSize);
        if (result == kUnlhaCancelled) return false;
        if (result == 0 || result == kUnlhaEntriesLeftOut) packedAny = true;
        if (result == 0) continue;
        complete = false;
        LogReport(output, result, archive, commandFolder, targetFolder, failures, readBack);
        // Anything but entries or a source left out concerns the archive as a whole.
        if (result != kUnlhaEntriesLeftOut && result != kUnlhaSourceMissing) return false;
    }
    if (stop.stop_requested()) return false;
    // No source at all makes no archive, and is no failure.
    if (!packedAny) return complete;
    const std::vector<std::string> faults = readBack.Check(commandArchive);
    if (stop.stop_requested()) return false;
    bool sound = true;
    for (const std::string& fault : faults) {
        failures.Add(archive + " を読み戻せません: " + fault);
        sound = false;
    }
    return complete && sound;
}

}  // namespace velko
