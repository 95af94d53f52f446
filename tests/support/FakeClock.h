#pragma once

#include <mutex>

#include "Clock.h"

namespace velko {

// A clock that shows what the test sets, and optionally moves on by a fixed
// step at every reading. A run's job reads it on a thread of its own.
class FakeClock final : public Clock {
public:
    explicit FakeClock(DateTime start, DateTime stepPerReading = 0)
        : now_(start), step_(stepPerReading) {}
    DateTime Now() const override {
        const std::lock_guard lock(mutex_);
        const DateTime result = now_;
        now_ += step_;
        return result;
    }
    void Set(DateTime value) {
        const std::lock_guard lock(mutex_);
        now_ = value;
    }
    void Advance(DateTime days) {
        const std::lock_guard lock(mutex_);
        now_ += days;
    }

private:
    mutable std::mutex mutex_;
    mutable DateTime now_;
    DateTime step_;
};

constexpr DateTime Seconds(double n) { return n / 86400.0; }

}  // namespace velko
