#pragma once
// Every "now" of the system comes from a clock that is handed in, so that tests
// can run at any moment they choose.

#include "DateTime.h"

namespace velko {

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime Now() const = 0;
};

// The local wall clock, to the millisecond.
class SystemClock final : public Clock {
public:
    DateTime Now() const override;
};

}  // namespace velko
