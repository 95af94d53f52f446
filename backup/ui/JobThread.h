#pragma once
// Runs one backup job on a thread of its own, so that the window's thread
// stays free: the clock ticks, the windows repaint and the abort button is
// heard during deletion, counting, copying and packing alike. What the job
// reports comes back to the window's thread through queued signals, in the
// order it was reported, and Finished comes after all of it.

#include <memory>

#include <QByteArray>
#include <QObject>

#include "BackupJob.h"
#include "JobObserver.h"

class QThread;

namespace velko {

class JobThread final : public QObject, private JobObserver {
    Q_OBJECT
public:
    explicit JobThread(QObject* parent = nullptr);
    // Waits for a job still running; whoever owns the run has asked it to stop.
    ~JobThread() override;

    // The observer to build a job with.
    JobObserver& Observer() { return *this; }
    void Start(std::unique_ptr<BackupJob> job);
    bool Running() const { return thread_ != nullptr; }
    // Waits here for the running job's end, for when there is no event loop
    // left to hear it: Finished is then not emitted, and the job's last
    // reports are still on their way to their receivers. Returns what
    // MakeBackup returned.
    bool Wait();

signals:
    void LineAdded(const QByteArray& line);
    void FileCountShown(int fileCount);
    void GaugeMaxSet(int maximum);
    void GaugePositionSet(int position);
    // The job has returned; done as MakeBackup returned it.
    void Finished(bool done);

private:
    // JobObserver, called on the job's thread.
    void AddLine(const std::string& line) override;
    void ShowFileCount(int fileCount) override;
    void SetGaugeMax(int maximum) override;
    void SetGaugePosition(int position) override;

    void JobEnded();

    std::unique_ptr<BackupJob> job_;
    QThread* thread_ = nullptr;
    bool done_ = false;  // written by the job's thread, read after it was joined
};

}  // namespace velko
