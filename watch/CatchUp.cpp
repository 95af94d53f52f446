#include "CatchUp.h"

#include <string>

#include "DatePattern.h"
#include "MonitorSchedule.h"

namespace velko {

const char* const kCatchUpTip = "起動時に逃したBackupを実行します";

std::optional<DateTime> LatestRunUpTo(const BackupSettings& settings, DateTime now) {
    // Run texts compare as the next-run search compares them: equal to the
    // present minute is not later, so it counts as passed here.
    const std::string presentMinute = FormatDateTime("yyyymmddhhnn", now);
    for (int i = 0; i <= 7; ++i) {
        std::optional<std::string> latest;
        for (const std::string& run : RunTextsOfDay(settings, now - i)) {
            if (run <= presentMinute && (!latest || run > *latest)) latest = run;
        }
        if (latest) return RunTextToDateTime(*latest);
    }
    return std::nullopt;
}

std::optional<DateTime> MissedRun(const BackupSettings& settings, const StartFacts& facts) {
    if (!settings.CatchUp || !facts.settingsChanged) return std::nullopt;
    const std::optional<DateTime> latest = LatestRunUpTo(settings, facts.now);
    if (!latest) return std::nullopt;
    // Settings saved after the minute did not ask for it; a run begun at or
    // after it made it, whatever its outcome.
    if (!(*latest > *facts.settingsChanged)) return std::nullopt;
    if (facts.lastRunStart && !(*latest > *facts.lastRunStart)) return std::nullopt;
    return latest;
}

}  // namespace velko
