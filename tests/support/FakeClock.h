#pragma once

#include "Clock.h"

namespace velko {

// A clock that shows what the test sets, and optionally moves on by a fixed
// step at every reading.
class FakeClock final : public Clock {
public:
    explicit FakeClock(DateTime start, DateTime stepPerReading = 0)
        : now_(start), step_(stepPerReading) {}
    DateTime Now() const override {
        const DateTime result = now_;
        now_ += step_;
        return result;
    }
    void Set(DateTime value) { now_ = value; }
    void Advance(DateTime days) { now_ += days; }

private:
    mutable DateTime now_;
    DateTime step_;
};

constexpr DateTime Seconds(double n) { return n / 86400.0; }

}  // namespace velko
