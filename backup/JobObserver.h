#pragma once
// What a running job reports: its log lines and its counts. The job may run on
// a thread of its own; an observer hands the reports to whoever shows them.

#include "LogSink.h"
#include "ProgressView.h"

namespace velko {

class JobObserver : public LogSink, public ProgressCounts {};

// Hands every report straight on, on the job's own thread: for a run that has
// no window to keep responsive.
class DirectObserver final : public JobObserver {
public:
    DirectObserver(LogSink& log, ProgressCounts& view) : log_(log), view_(view) {}

    void AddLine(const std::string& line) override { log_.AddLine(line); }
    void ShowFileCount(int fileCount) override { view_.ShowFileCount(fileCount); }
    void SetGaugeMax(int maximum) override { view_.SetGaugeMax(maximum); }
    void SetGaugePosition(int position) override { view_.SetGaugePosition(position); }

private:
    LogSink& log_;
    ProgressCounts& view_;
};

}  // namespace velko
