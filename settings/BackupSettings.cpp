#include "BackupSettings.h"

#include <algorithm>

namespace velko {

std::int32_t ShownKeep(std::int32_t keep) {
    return std::clamp(keep, kMinKeep, kMaxKeep);
}

// The periodic keys need nothing here: reading them already keeps them in
// the ranges their controls have.
BackupSettings AsShownInWindow(BackupSettings settings) {
    settings.DeleteKeep = ShownKeep(settings.DeleteKeep);
    settings.ForceDeleteKeep = ShownKeep(settings.ForceDeleteKeep);
    return settings;
}

}  // namespace velko
