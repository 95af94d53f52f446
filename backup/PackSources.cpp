#include "PackSources.h"

#include "DatePattern.h"
#include "FolderPath.h"

namespace velko {
namespace {

// Paths travel to the archiver inside double quotes; a path holding one would
// change what the command says.
bool QuotesSafely(const std::string& text) {
    return text.find('"') == std::string::npos;
}

}  // namespace

bool PackSources(const JobPlan& plan, const std::string& targetFolder, DateTime backupMoment,
                 ArchiverBinding& archiver, const std::atomic<bool>& abortRequested, FailureLog&) {
    const std::string archiveName = FormatDateTime("yymmdd_hhnn", backupMoment) + ".lzh";
    archiver.UnlhaSetBackGroundMode(false);
    if (!QuotesSafely(targetFolder)) return false;
    const std::string LhaArchiveArg = "a -x1 -r2 \"" + targetFolder + archiveName + "\" ";
    for (const std::string& cell : plan.settings.Sources) {
        if (cell.empty()) continue;
        if (abortRequested || !QuotesSafely(cell)) return false;
        const SourceParts parts = SplitSource(WithTrailingSlash(cell));
        const std::string LhaBaseArg = "\"" + parts.parent + "\" ";
        const std::string commandLine = LhaArchiveArg + LhaBaseArg + "\"" + parts.name + "*\"";
        std::string output;
        if (archiver.Unlha(plan.windowHandle, commandLine, output, 0) != 0) return false;
    }
    return true;
}

}  // namespace velko
