#include "MonitorSchedule.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "DatePattern.h"
#include "TimeCell.h"

namespace velko {

const char* const kNoRunTip = "ERR: Backup可能な曜日がありません";

namespace {

// The error a time that is no time gives, naming it as it would be converted.
EConvertError NotATime(const std::string& day, std::string_view time) {
    std::string joined = day.substr(0, 4) + "/" + day.substr(4, 2) + "/" + day.substr(6, 2) + " ";
    if (time.size() == 4)
        joined += std::string(time.substr(0, 2)) + ":" + std::string(time.substr(2, 2));
    else
        joined += time;
    return EConvertError("'" + joined + "' は日付または時刻ではありません");
}

int TwoDigits(const std::string& text, std::size_t at) {
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

}  // namespace

DateTime RunTextToDateTime(const std::string& runText) {
    return EncodeDateTime(TwoDigits(runText, 0) * 100 + TwoDigits(runText, 2), TwoDigits(runText, 4),
                          TwoDigits(runText, 6), TwoDigits(runText, 8), TwoDigits(runText, 10), 0);
}

std::vector<std::string> RunTextsOfDay(const BackupSettings& settings, DateTime day) {
    std::vector<std::string> runs;
    if (!settings.BackupDays[WeekdayIndex(day)]) return runs;
    const std::string date = FormatDateTime("yyyymmdd", day);
    if (settings.FixedTimes) {
        // Empty rows are no times; any other cell must be one, as the settings
        // check demands (only a hand-edited file holds anything else).
        for (const std::string& time : settings.Times) {
            if (time.empty()) continue;
            if (CheckTimeCell(time) != TimeCellFault::None) throw NotATime(date, time);
            runs.push_back(date + time);
        }
        return runs;
    }
    for (std::int64_t slot = 0; slot < 24; ++slot) {
        const std::int64_t hhmm = std::int64_t{settings.PeriodicHour} * 100 +
                                  settings.PeriodicMinute +
                                  std::int64_t{settings.PeriodicSpan} * 100 * slot;
        if (hhmm >= 2400) break;
        char text[24];
        std::snprintf(text, sizeof text, "%04lld", static_cast<long long>(hhmm));
        runs.push_back(date + text);
    }
    return runs;
}

MonitorSchedule::MonitorSchedule(const Clock& clock, std::function<bool()> settingsFileExists)
    : clock_(clock), settingsFileExists_(std::move(settingsFileExists)) {}

std::string MonitorSchedule::ComputeNextRun() {
    Armed = false;
    const DateTime now = clock_.Now();
    for (int i = 0; i <= 7; ++i) {
        // Day 7 has today's weekday again: a weekday whose times have all
        // passed today is found a week later.
        if (std::optional<std::string> tip = FindRunOnDay(now + i, i == 0)) {
            Armed = true;
            return *tip;
        }
    }
    return kNoRunTip;
}

std::optional<std::string> MonitorSchedule::FindRunOnDay(DateTime day, bool isToday) {
    if (!settingsFileExists_()) return std::nullopt;

    // The earliest run later than the present minute; texts compare byte by
    // byte as unsigned values, so equal is not later.
    const std::string presentMinute = FormatDateTime("yyyymmddhhnn", clock_.Now());
    std::optional<std::string> runText;
    for (const std::string& run : RunTextsOfDay(Settings, day)) {
        if (run > presentMinute && (!runText || run < *runText)) runText = run;
    }
    if (!runText) return std::nullopt;

    NextRunTime = RunTextToDateTime(*runText);
    std::string tip = isToday ? "" : FormatDateTime("mm/dd(ddd) ", day);
    tip += FormatDateTime("hh", NextRunTime) + "時 " + FormatDateTime("nn", NextRunTime) + "分" +
           "にBackupします";
    return tip;
}

}  // namespace velko
