#pragma once
// The one gate the settings pass before they are saved or used: the time
// cells, the destination and the sources, the exclusion patterns, the two cut-off dates of the
// retention rules, and a warning about a useless ordinary rule. A pure check:
// it reports what it found, and the caller shows it, logs it and saves.

#include <optional>
#include <string>
#include <vector>

#include "BackupSettings.h"
#include "DateTime.h"

namespace velko {

// The controls a failed check brings forward: the page first, then the focus.
enum class SettingsPlace {
    TimeGrid,     // page "日時", GridTime
    Destination,  // page "場所", EditTo
    SourceGrid,   // page "場所", EditFrom
    ExclusionGrid,  // page "除外", GridExclude
};

struct SettingsProblem {
    std::string message;
    // Where the user fixes it; nothing for the warning, which moves no focus.
    std::optional<SettingsPlace> place;
    // A failure stops the save and the run; the warning only informs.
    bool failure = true;
};

struct SettingsCheck {
    // In the order they are to be reported: at most one failure, or the warning.
    std::vector<SettingsProblem> problems;
    // Meaningful only for an enabled rule, and only when the check passed.
    DateTime DeleteBefore = 0;
    DateTime ForceDeleteBefore = 0;

    bool Passed() const;
};

// The cut-offs belong to start, the moment of the save or of the run.
SettingsCheck ValidateSettings(const BackupSettings& settings, DateTime start);

}  // namespace velko
