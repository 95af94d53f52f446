#pragma once
// The time cells that the settings check and the monitor must judge alike.

#include "TimeCell.h"

namespace velko {

struct TimeCellCase {
    const char* cell;
    TimeCellFault fault;
};

inline constexpr TimeCellCase kTimeCellCases[] = {
    {"0000", TimeCellFault::None},
    {"2359", TimeCellFault::None},
    {"0830", TimeCellFault::None},
    // Only four ASCII digits are a time: no blank, sign or number prefix.
    {" 830", TimeCellFault::Hour},
    {"+830", TimeCellFault::Hour},
    {"-030", TimeCellFault::Hour},
    {"x130", TimeCellFault::Hour},
    {"$930", TimeCellFault::Hour},
    {"830", TimeCellFault::Hour},
    {"08300", TimeCellFault::Hour},
    {"2400", TimeCellFault::Hour},
    {"ab30", TimeCellFault::Hour},
    {"8 30", TimeCellFault::Hour},
    {"12:3", TimeCellFault::Hour},
    {"表表", TimeCellFault::Hour},
    {"1260", TimeCellFault::Minute},
    {"0099", TimeCellFault::Minute},
};

}  // namespace velko
