#include "PackSources.h"

#include <cstdio>

#include "ArchiveReadBack.h"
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

// Logs the archiver's report, one line "<path>\t<reason>" for each failure, and
// tells the read-back which entries were left out.
void LogReport(const std::string& report, std::int32_t result, const std::string& archive,
               FailureLog& failures, ArchiveReadBack& readBack) {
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
        const std::string path = line.substr(0, tab);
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

bool PackSources(const JobPlan& plan, const std::string& targetFolder, DateTime backupMoment,
                 ArchiverBinding& archiver, const std::atomic<bool>& abortRequested, FailureLog& failures) {
    const std::string archive = targetFolder + FormatDateTime("yymmdd_hhnn", backupMoment) + ".lzh";
    const std::string destination = WithTrailingSlash(plan.settings.Destination);
    archiver.UnlhaSetBackGroundMode(false);
    if (!QuotesSafely(archive)) {
        failures.Add(CannotArchive(archive, "the path holds a double quote"));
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
    const std::string LhaArchiveArg = "a -x1 -r2 -e\"" + destination + "\" \"" + archive + "\" ";
    ArchiveReadBack readBack(destination, abortRequested);
    bool complete = true;
    bool packedAny = false;
    for (const std::string& cell : plan.settings.Sources) {
        if (cell.empty()) continue;
        if (abortRequested) return false;
        const std::string source = WithTrailingSlash(cell);
        if (!QuotesSafely(source)) {
            failures.Add(CannotArchive(source, "the path holds a double quote"));
            complete = false;
            continue;
        }
        if (IsSameOrInside(source, destination)) {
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
        if (result == 0 || result == kUnlhaEntriesLeftOut) packedAny = true;
        if (result == 0) continue;
        complete = false;
        LogReport(output, result, archive, failures, readBack);
        // Anything but entries or a source left out concerns the archive as a whole.
        if (result != kUnlhaEntriesLeftOut && result != kUnlhaSourceMissing) return false;
    }
    if (abortRequested) return false;
    // No source at all makes no archive, and is no failure.
    if (!packedAny) return complete;
    const std::vector<std::string> faults = readBack.Check(archive);
    if (abortRequested) return false;
    bool sound = true;
    for (const std::string& fault : faults) {
        failures.Add(archive + " を読み戻せません: " + fault);
        sound = false;
    }
    return complete && sound;
}

}  // namespace velko
