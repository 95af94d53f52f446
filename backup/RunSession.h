#pragma once
// One run, from its START line to its END line: BeginRun hands it out, the job
// is made from it, and EndRun takes it back to close the block. Whoever holds
// it (the settings window, the windowless run) can stop the run; the job
// watches the same request. Stopping is safe from any thread.

#include <stop_token>
#include <string>

#include "BackupJob.h"
#include "DateTime.h"

namespace velko {

class RunSession {
public:
    RunSession(RunSession&&) = default;
    RunSession& operator=(RunSession&&) = default;

    // The job stops at its next entry, or within its current file; the block
    // then ends with "バックアップを中断しました".
    void RequestStop() { stop_.request_stop(); }
    bool StopRequested() const { return stop_.stop_requested(); }
    std::stop_token StopToken() const { return stop_.get_token(); }

    const JobPlan& Plan() const { return plan_; }
    DateTime Start() const { return start_; }
    // The month's log the block goes into: the month of its start.
    const std::string& LogFile() const { return logFile_; }

private:
    friend class BackupRun;
    RunSession(DateTime start, std::string logFile, JobPlan plan)
        : start_(start), logFile_(std::move(logFile)), plan_(std::move(plan)) {}

    DateTime start_;
    std::string logFile_;
    JobPlan plan_;
    std::stop_source stop_;
};

}  // namespace velko
