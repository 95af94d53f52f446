/*
 * Reads the system clock in milliseconds and passes whole seconds plus the remainder to
 * FromUnixTime.
 */
#include "Clock.h"

#include <chrono>

namespace velko {

DateTime SystemClock::Now() const {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto msec = duration_cast<milliseconds>(now.time_since_epoch()).count();
    return FromUnixTime(static_cast<std::time_t>(msec / 1000), static_cast<int>(msec % 1000));
}

}  // namespace velko
