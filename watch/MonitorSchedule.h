#pragma once
// The monitor's plan: from the schedule keys of the settings file, the next
// minute at which the unattended backup is due, searched over today and the
// seven following days, and the icon tip that tells it.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BackupSettings.h"
#include "Clock.h"
#include "DateTime.h"

namespace velko {

// A listed time that is no time (only a hand-edited file holds one); the
// message is "'yyyy/mm/dd hh:nn' は日付または時刻ではありません" with the offending text.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

extern const char* const kNoRunTip;  // "ERR: Backup可能な曜日がありません"

// The scheduled minutes of the day of `day` as run texts "yyyymmddhhnn", in
// the order of the list; none when the day is no backup day. Empty rows are
// skipped. Throws EConvertError when a listed time is no time by the settings
// check's rule.
std::vector<std::string> RunTextsOfDay(const BackupSettings& settings, DateTime day);
// The date-time that a run text spells, seconds zero.
DateTime RunTextToDateTime(const std::string& runText);

class MonitorSchedule {
public:
    // The presence of the settings file is asked anew for every day examined.
    MonitorSchedule(const Clock& clock, std::function<bool()> settingsFileExists);

    // Sets Armed, and NextRunTime when a run is found; returns the tip to show.
    // The earliest listed time later than now wins; empty rows are skipped.
    // Throws EConvertError when a listed time is no time by the settings
    // check's rule; Armed then stays false and NextRunTime as it was.
    std::string ComputeNextRun();

    // The tip when a run falls on the day of `day`; NextRunTime is then set.
    std::optional<std::string> FindRunOnDay(DateTime day, bool isToday);

    BackupSettings Settings;  // the monitor's reading, replaced whole by each load
    bool Armed = false;
    DateTime NextRunTime = 0;  // a whole minute, local time

private:
    const Clock& clock_;
    std::function<bool()> settingsFileExists_;
};

}  // namespace velko
