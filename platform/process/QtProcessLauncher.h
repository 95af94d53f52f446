#pragma once

#include "ProcessLauncher.h"

namespace velko {

// Started programs inherit the environment, the current folder and the
// standard channels, and are reaped when they end. Their end is seen through a
// process descriptor in the event loop: nothing polls. A program still running
// when the launcher goes keeps running, and the system reaps it.
class QtProcessLauncher final : public ProcessLauncher {
public:
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               EndHandler onEnd = {}) override;
    // The wait sleeps in the event loop until the child's end wakes it: timers
    // tick and windows answer, and it costs no processor time.
    bool StartAndWait(const std::string& program,
                      const std::vector<std::string>& arguments) override;
};

}  // namespace velko
