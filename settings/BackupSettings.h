#pragma once
// All values of the settings file. A default-constructed record holds the
// backup tool's defaults.

#include <array>
#include <cstdint>
#include <string>

namespace velko {

struct BackupSettings {
    std::array<bool, 7> BackupDays{true, true, true, true, true, true, true};  // 0 Monday .. 6 Sunday
    std::array<bool, 7> DeleteDays{true, true, true, true, true, true, true};
    bool FixedTimes = true;
    std::array<std::string, 10> Times{"1200"};
    std::int32_t PeriodicHour = 0;
    std::int32_t PeriodicMinute = 0;
    std::int32_t PeriodicSpan = 1;
    bool CatchUp = true;  // a run missed while the monitor was not running is made at its start
    bool UseArchive = false;
    bool DeleteEnabled = false;
    std::int32_t DeleteKeep = 14;
    bool DeleteInMonths = false;
    bool ForceDeleteEnabled = false;
    std::int32_t ForceDeleteKeep = 30;
    bool ForceDeleteInMonths = false;
    bool ShareUnchanged = true;  // a copy run hard-links unchanged files to the previous backup
    std::string Destination;
    std::array<std::string, 10> Sources{};
    std::array<std::string, 20> Exclusions{};  // patterns of entries left out of every run

    bool operator==(const BackupSettings&) const = default;
};

// The retention counts the settings window's spin controls can hold.
constexpr std::int32_t kMinKeep = 1;
constexpr std::int32_t kMaxKeep = 99;

// A retention count as those controls show it: 0 and below as 1, above 99 as 99.
std::int32_t ShownKeep(std::int32_t keep);

// The settings as the settings window would show them. Every run uses these,
// whatever started it: a count the file holds out of range must not delete
// more (or less) than the window would let the user ask for.
BackupSettings AsShownInWindow(BackupSettings settings);

}  // namespace velko
