#pragma once

#include "ProcessLauncher.h"

namespace velko {

// Over QProcess. Started programs inherit the environment, the current folder
// and the standard channels; none is left behind as a zombie.
class QtProcessLauncher final : public ProcessLauncher {
public:
    bool Start(const std::string& program, const std::vector<std::string>& arguments) override;
    // The wait sleeps in the event loop until the child's end wakes it: timers
    // tick and windows answer, and it costs no processor time.
    bool StartAndWait(const std::string& program,
                      const std::vector<std::string>& arguments) override;
};

}  // namespace velko
