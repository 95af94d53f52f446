#include "MonitorSchedule.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "DatePattern.h"

namespace velko {

const char* const kNoRunTip = "ERR: Backup可能な曜日がありません";

namespace {

int DigitsValue(const std::string& text, std::size_t from, std::size_t count, bool& allDigits) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < '0' || c > '9') allDigits = false;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The date-time that a twelve-byte run text "yyyymmddhhnn" spells, seconds zero.
// The time part comes from the settings file unchecked, so a text such as
// "202405242599" is refused rather than rolled over into a wrong date.
DateTime RunTextToDateTime(const std::string& runText) {
    const std::string joined = runText.substr(0, 4) + "/" + runText.substr(4, 2) + "/" +
                               runText.substr(6, 2) + " " + runText.substr(8, 2) + ":" +
                               runText.substr(10, 2);
    bool allDigits = true;
    const int year = DigitsValue(runText, 0, 4, allDigits);
    const int month = DigitsValue(runText, 4, 2, allDigits);
    const int day = DigitsValue(runText, 6, 2, allDigits);
    const int hour = DigitsValue(runText, 8, 2, allDigits);
    const int minute = DigitsValue(runText, 10, 2, allDigits);
    if (!allDigits || !IsValidDate(year, month, day) || hour > 23 || minute > 59) {
        throw EConvertError("'" + joined + "' は日付または時刻ではありません");
    }
    return EncodeDateTime(year, month, day, hour, minute, 0);
}

// The first run text of the day later than the present minute, or none.
// Texts compare byte by byte as unsigned values, so equal is not later.
std::optional<std::string> FirstLaterRun(const BackupSettings& settings, const std::string& day,
                                         const std::string& presentMinute) {
    if (settings.FixedTimes) {
        // The list ends at the first entry that is not four bytes long; its
        // order is kept, so the first listed later time wins.
        for (const std::string& time : settings.Times) {
            if (time.size() != 4) return std::nullopt;
            if (day + time > presentMinute) return day + time;
        }
        return std::nullopt;
    }
    for (std::int64_t slot = 0; slot < 24; ++slot) {
        const std::int64_t hhmm = std::int64_t{settings.PeriodicHour} * 100 +
                                  settings.PeriodicMinute +
                                  std::int64_t{settings.PeriodicSpan} * 100 * slot;
        if (hhmm >= 2400) return std::nullopt;
        char text[24];
        std::snprintf(text, sizeof text, "%04lld", static_cast<long long>(hhmm));
        if (day + text > presentMinute) return day + text;
    }
    return std::nullopt;
}

}  // namespace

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
    if (!Settings.BackupDays[WeekdayIndex(day)]) return std::nullopt;

    const std::optional<std::string> runText =
        FirstLaterRun(Settings, FormatDateTime("yyyymmdd", day),
                      FormatDateTime("yyyymmddhhnn", clock_.Now()));
    if (!runText) return std::nullopt;

    NextRunTime = RunTextToDateTime(*runText);
    std::string tip = isToday ? "" : FormatDateTime("mm/dd(ddd) ", day);
    tip += FormatDateTime("hh", NextRunTime) + "時 " + FormatDateTime("nn", NextRunTime) + "分" +
           "にBackupします";
    return tip;
}

}  // namespace velko
