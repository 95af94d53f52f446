// The rule for a time of day in the schedule, and its two users: the settings
// check refuses a cell exactly when the monitor cannot schedule it, and both
// accept exactly the 1440 texts "hhmm" of a day.

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "Clock.h"
#include "FuzzCheck.h"
#include "MonitorSchedule.h"
#include "SettingsCheck.h"
#include "TimeCell.h"

namespace {

const std::set<std::string>& TimesOfDay() {
    static const std::set<std::string> times = [] {
        std::set<std::string> all;
        for (int minute = 0; minute < 24 * 60; ++minute) {
            char text[8];
            std::snprintf(text, sizeof text, "%02d%02d", minute / 60, minute % 60);
            all.insert(text);
        }
        return all;
    }();
    return times;
}

class FixedClock final : public velko::Clock {
public:
    velko::DateTime Now() const override { return velko::EncodeDateTime(2024, 3, 15, 9, 29, 59); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string cell(reinterpret_cast<const char*>(data), size);
    const velko::TimeCellFault fault = velko::CheckTimeCell(cell);
    FUZZ_CHECK((fault == velko::TimeCellFault::None) == (TimesOfDay().count(cell) == 1));
    if (fault == velko::TimeCellFault::Minute) {
        // Only the minute is wrong: four digits with a true hour.
        FUZZ_CHECK(TimesOfDay().count(cell.substr(0, 2) + "00") == 1 && cell.find_first_not_of("0123456789") == std::string::npos);
    }

    velko::BackupSettings settings;
    settings.Times[0] = cell;
    const velko::SettingsCheck check = velko::ValidateSettings(settings, FixedClock().Now());
    const bool refused = !check.problems.empty() && check.problems.front().place == velko::SettingsPlace::TimeGrid;
    FUZZ_CHECK(refused == (!cell.empty() && fault != velko::TimeCellFault::None));

    const FixedClock clock;
    velko::MonitorSchedule schedule(clock, [] { return true; });
    schedule.Settings = settings;
    bool scheduled = true;
    try {
        schedule.ComputeNextRun();
    } catch (const velko::EConvertError&) {
        scheduled = false;
    }
    FUZZ_CHECK(scheduled == !refused);
    // The cell is the only time of the schedule, on every day.
    FUZZ_CHECK(schedule.Armed == (scheduled && !cell.empty()));
    return 0;
}
