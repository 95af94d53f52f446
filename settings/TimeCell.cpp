/*
 * Checks a schedule time "hhmm", reporting whether the hour or the minute is bad.
 */
#include "TimeCell.h"

#include <algorithm>

namespace velko {

TimeCellFault CheckTimeCell(std::string_view cell) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // A wrong length or any non-digit counts as an hour fault: "12:00" gives Hour, while "0960"
    // gives Minute.
    if (cell.size() != 4 || !std::all_of(cell.begin(), cell.end(), isDigit)) return TimeCellFault::Hour;
    const auto twoDigits = [cell](std::size_t at) { return (cell[at] - '0') * 10 + (cell[at + 1] - '0'); };
    if (twoDigits(0) > 23) return TimeCellFault::Hour;
    if (twoDigits(2) > 59) return TimeCellFault::Minute;
    return TimeCellFault::None;
}

}  // namespace velko
