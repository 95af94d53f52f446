#include "LastRun.h"

#include "BlockNotice.h"
#include "LogBlock.h"
#include "RunLog.h"

namespace velko {
namespace {

std::optional<DateTime> Later(std::optional<DateTime> a, std::optional<DateTime> b) {
    if (!a) return b;
    if (!b) return a;
    return *a > *b ? a : b;
}

}  // namespace

std::optional<DateTime> NewestRunStart(const std::vector<std::string>& logLines) {
    // Blocks of processes that ran at once are saved in the order they ended,
    // so the newest start need not be the last one.
    std::optional<DateTime> newest;
    for (const std::string& line : logLines) {
        if (const std::optional<std::string_view> stamp = StartStamp(line)) {
            newest = Later(newest, StampMoment(*stamp));
        }
    }
    return newest;
}

std::optional<DateTime> NewestLoggedRunStart(const std::string& logFolder, DateTime now) {
    std::optional<DateTime> newest;
    for (const DateTime month : {now, MoveMonths(now, -1)}) {
        RunLog log;
        log.LoadLog(MonthLogFile(logFolder, month));
        newest = Later(newest, NewestRunStart(log.Lines()));
    }
    return newest;
}

}  // namespace velko
