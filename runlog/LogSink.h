#pragma once

#include <string>

namespace velko {

// Where a run's lines go: the run log that the settings window shows.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void AddLine(const std::string& line) = 0;
};

}  // namespace velko
