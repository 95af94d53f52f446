/*
 * Runs a BackupJob's MakeBackup on a QThread made by Start and relays its observer calls as
 * signals; the thread's finished signal, queued back here, makes JobEnded join the thread, drop
 * the job and emit Finished with the result.
 */
#include "JobThread.h"

#include <QThread>

namespace velko {

JobThread::JobThread(QObject* parent) : QObject(parent) {}

JobThread::~JobThread() {
    // Joins a job still running, since its thread's lambda uses this and job_.
    Wait();
}

void JobThread::Start(std::unique_ptr<BackupJob> job) {
    job_ = std::move(job);
    done_ = false;
    thread_ = QThread::create([this] { done_ = job_->MakeBackup(); });
    // Emitted on the job's thread as it ends; handled here, after every report.
    connect(thread_, &QThread::finished, this, &JobThread::JobEnded, Qt::QueuedConnection);
    thread_->start();
}

bool JobThread::Wait() {
    if (!thread_) return false;
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    job_.reset();
    return done_;
}

void JobThread::JobEnded() {
    // Already waited for.
    if (!thread_) return;
    emit Finished(Wait());
}

void JobThread::AddLine(const std::string& line) {
    emit LineAdded(QByteArray::fromStdString(line));
}

void JobThread::ShowFileCount(int fileCount) {
    emit FileCountShown(fileCount);
}

void JobThread::SetGaugeMax(int maximum) {
    emit GaugeMaxSet(maximum);
}

void JobThread::SetGaugePosition(int position) {
    emit GaugePositionSet(position);
}

}  // namespace velko
