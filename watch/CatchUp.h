#pragma once
// A run missed while the computer was off, or the monitor not running: the
// monitor makes it once, soon after its start, as anacron and persistent
// systemd timers do.

#include <optional>

#include "BackupSettings.h"
#include "DateTime.h"

namespace velko {

extern const char* const kCatchUpTip;  // "起動時に逃したBackupを実行します"

// How long after its start the monitor makes a missed run: the desktop settles first.
constexpr DateTime kCatchUpDelay = 2.0 / (24 * 60);

// The latest scheduled minute at or before `now`, by the rules that find the
// next run, searched over today and the seven days before it; nothing when
// none falls there. Throws EConvertError as that search does.
std::optional<DateTime> LatestRunUpTo(const BackupSettings& settings, DateTime now);

// What the monitor knows at its start.
struct StartFacts {
    DateTime now;
    std::optional<DateTime> lastRunStart;     // the newest START line in the logs
    std::optional<DateTime> settingsChanged;  // the settings file's last change
};

// The scheduled minute whose run was missed, when one is to be made now: the
// latest one at or before now, later than the last run that began and later
// than the settings' last change. Nothing without a settings file or with the
// catch-up switched off.
std::optional<DateTime> MissedRun(const BackupSettings& settings, const StartFacts& facts);

}  // namespace velko
