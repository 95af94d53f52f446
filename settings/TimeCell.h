#pragma once
// What a time of day in the schedule is: exactly four ASCII digits "hhmm",
// hh 00 to 23 and nn 00 to 59. The settings check refuses what this refuses,
// and the monitor schedules only what it accepts, so both agree.

#include <string_view>

namespace velko {

enum class TimeCellFault {
    None,
    Hour,    // not four ASCII digits, or an hour above 23
    Minute,  // a minute above 59
};

TimeCellFault CheckTimeCell(std::string_view cell);

}  // namespace velko
