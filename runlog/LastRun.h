#pragma once
// When the newest run began, as the month's logs tell it: the monitor asks at
// its start whether a scheduled run was missed while it was not running.

#include <optional>
#include <string>
#include <vector>

#include "DateTime.h"

namespace velko {

// The latest moment among the START lines, whatever their block's outcome;
// nothing when the lines hold none.
std::optional<DateTime> NewestRunStart(const std::vector<std::string>& logLines);

// The same over the month's log of `now` and the log of the month before it,
// in the log folder; a log that is missing or cannot be read adds nothing.
std::optional<DateTime> NewestLoggedRunStart(const std::string& logFolder, DateTime now);

}  // namespace velko
