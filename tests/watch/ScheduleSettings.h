/*
 * Builds BackupSettings for the monitor's tests. Fixed sets the flagged days and a list of times,
 * and Periodic sets an hour, minute and span. Each helper starts from a default BackupSettings and
 * sets only the fields its mode uses.
 */
#pragma once
// Schedules for the monitor's tests: fixed times on chosen weekdays, or
// periodic slots.

#include <array>
#include <string>
#include <vector>

#include "BackupSettings.h"

namespace velko {

constexpr std::array<bool, 7> kEveryDay{true, true, true, true, true, true, true};
constexpr std::array<bool, 7> kNoDay{};
constexpr std::array<bool, 7> kThursdayOnly{false, false, false, true, false, false, false};

inline BackupSettings Fixed(std::vector<std::string> times, std::array<bool, 7> days) {
    BackupSettings settings;
    settings.BackupDays = days;
    settings.FixedTimes = true;
    settings.Times = {};
    // Times is reset to its value-initialized state first, so slots past the given times hold
    // nothing; the given times fill it from index 0.
    for (std::size_t i = 0; i < times.size(); ++i) settings.Times[i] = times[i];
    return settings;
}

inline BackupSettings Periodic(int hour, int minute, int span) {
    BackupSettings settings;
    // Days and times keep their defaults here; only the periodic fields differ.
    settings.FixedTimes = false;
    settings.PeriodicHour = hour;
    settings.PeriodicMinute = minute;
    settings.PeriodicSpan = span;
    return settings;
}

}  // namespace velko
