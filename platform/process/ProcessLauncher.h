#pragma once
// Starting another program: by path and argument list, never through a shell,
// so that blanks in a folder name need no quoting.

#include <string>
#include <vector>

namespace velko {

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts the program and returns at once; false when it could not be started.
    virtual bool Start(const std::string& program, const std::vector<std::string>& arguments) = 0;
    // Starts the program and returns when it has ended, handling the program's
    // own events meanwhile; false when it could not be started.
    virtual bool StartAndWait(const std::string& program,
                              const std::vector<std::string>& arguments) = 0;
};

}  // namespace velko
