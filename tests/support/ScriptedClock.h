#pragma once

#include <vector>

#include "Clock.h"

namespace velko {

// A clock that answers successive readings from a list and then keeps the last.
class ScriptedClock final : public Clock {
public:
    explicit ScriptedClock(std::vector<DateTime> readings) : readings_(std::move(readings)) {}
    DateTime Now() const override {
        const DateTime value = readings_[next_];
        if (next_ + 1 < readings_.size()) ++next_;
        return value;
    }

private:
    std::vector<DateTime> readings_;
    mutable std::size_t next_ = 0;
};

}  // namespace velko
