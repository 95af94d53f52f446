#pragma once
// The failures of one run, told in its log before the outcome line: one
// detail line for each (what could not be done, with the system's reason), at
// most kMaxFailureLines of them, then one line with the number left out.

#include <cstddef>
#include <string>

#include "LogSink.h"

namespace velko {

constexpr std::size_t kMaxFailureLines = 50;

class FailureLog {
public:
    explicit FailureLog(LogSink& log) : log_(log) {}

    // line: what failed and why, without the leading tab.
    void Add(const std::string& line);
    // A line among them that is no failure (a file that changed while it was
    // saved): it does not count, and it fails nothing.
    void Note(const std::string& line);
    // The line of those left out, if any; called once the job has ended.
    void Finish();
    std::size_t Count() const { return count_; }

private:
    LogSink& log_;
    std::size_t count_ = 0;
};

}  // namespace velko
