#pragma once
// The keys of the settings file in their order, each bound to its field of
// BackupSettings. Both readings and the writer walk this one list.

#include <cstdint>
#include <limits>

#include "BackupSettings.h"

namespace velko {

// The values an integer key may take; a value read outside falls back to the default.
struct IntRange {
    std::int32_t low = std::numeric_limits<std::int32_t>::min();
    std::int32_t high = std::numeric_limits<std::int32_t>::max();

    bool Contains(std::int32_t value) const { return value >= low && value <= high; }
};

enum class KeySet {
    All,       // all 68 keys
    Schedule,  // the ones the monitor reads: weekdays, GO_RND, the times, CATCHUP
};

// Calls visit(key, flag), visit(key, integer, range) or visit(key, text) for
// each key in table order. Settings is BackupSettings or const BackupSettings.
template <typename Settings, typename Visitor>
void ForEachKey(Settings& settings, Visitor&& visit, KeySet keys) {
    static constexpr const char* kWeek[7] = {"WEEK_MON", "WEEK_TUE", "WEEK_WED", "WEEK_THU",
                                             "WEEK_FRI", "WEEK_SAT", "WEEK_SUN"};
    static constexpr const char* kDelete[7] = {"DEL_MON", "DEL_TUE", "DEL_WED", "DEL_THU",
                                               "DEL_FRI", "DEL_SAT", "DEL_SUN"};
    static constexpr const char* kTime[10] = {"TIME00", "TIME01", "TIME02", "TIME03", "TIME04",
                                              "TIME05", "TIME06", "TIME07", "TIME08", "TIME09"};
    static constexpr const char* kFrom[10] = {"FROM00", "FROM01", "FROM02", "FROM03", "FROM04",
                                              "FROM05", "FROM06", "FROM07", "FROM08", "FROM09"};
    static constexpr const char* kExclusion[20] = {
        "EXCL00", "EXCL01", "EXCL02", "EXCL03", "EXCL04", "EXCL05", "EXCL06", "EXCL07", "EXCL08", "EXCL09",
        "EXCL10", "EXCL11", "EXCL12", "EXCL13", "EXCL14", "EXCL15", "EXCL16", "EXCL17", "EXCL18", "EXCL19"};
    const bool all = keys == KeySet::All;

    for (int i = 0; i < 7; ++i) visit(kWeek[i], settings.BackupDays[i]);
    if (all) {
        for (int i = 0; i < 7; ++i) visit(kDelete[i], settings.DeleteDays[i]);
    }
    visit("GO_RND", settings.FixedTimes);
    for (int i = 0; i < 10; ++i) visit(kTime[i], settings.Times[i]);
    visit("TIME_SH", settings.PeriodicHour, IntRange{0, 23});
    visit("TIME_SM", settings.PeriodicMinute, IntRange{0, 59});
    visit("TIME_SS", settings.PeriodicSpan, IntRange{1, 12});
    visit("CATCHUP", settings.CatchUp);
    if (!all) return;
    visit("LHA_USE", settings.UseArchive);
    visit("DEL_USE", settings.DeleteEnabled);
    visit("DEL_VAL", settings.DeleteKeep, IntRange{});
    visit("DEL_MONTH", settings.DeleteInMonths);
    visit("KILL_USE", settings.ForceDeleteEnabled);
    visit("KILL_VAL", settings.ForceDeleteKeep, IntRange{});
    visit("KILL_MONTH", settings.ForceDeleteInMonths);
    visit("LINK_USE", settings.ShareUnchanged);
    visit("TO", settings.Destination);
    for (int i = 0; i < 10; ++i) visit(kFrom[i], settings.Sources[i]);
    for (int i = 0; i < 20; ++i) visit(kExclusion[i], settings.Exclusions[i]);
}

}  // namespace velko
