#pragma once
// Starting another program: by path and argument list, never through a shell,
// so that blanks in a folder name need no quoting.

#include <functional>
#include <string>
#include <vector>

namespace velko {

// How a started program ended.
struct ProcessEnd {
    bool Signalled = false;  // killed by a signal rather than exiting
    int Code = 0;            // the exit status, or the number of the signal

    bool Succeeded() const { return !Signalled && Code == 0; }
};

class ProcessLauncher {
public:
    using EndHandler = std::function<void(const ProcessEnd& end)>;

    virtual ~ProcessLauncher() = default;
    // Starts the program and returns at once; false when it could not be
    // started. onEnd, when given, is called from the event loop once the
    // program has ended.
    virtual bool Start(const std::string& program, const std::vector<std::string>& arguments,
                       EndHandler onEnd = {}) = 0;
    // Starts the program and returns when it has ended, handling the program's
    // own events meanwhile; false when it could not be started.
    virtual bool StartAndWait(const std::string& program,
                              const std::vector<std::string>& arguments) = 0;
};

}  // namespace velko
