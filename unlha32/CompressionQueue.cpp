/*
 * Runs compression jobs on worker threads, each with its own Lh5Encoder, or inline on a single
 * encoder when no thread could be started. Submit queues a shared job under the mutex and wakes
 * one worker. The worker runs the job unlocked, then sets done under the lock and wakes every
 * waiter, so Wait sees done and error together. One mutex guards the queue, stopping_ and each
 * queued job's done flag.
 */
#include "CompressionQueue.h"

#include <new>
#include <system_error>

#include "Lh5Encoder.h"

namespace unlha {

CompressionQueue::CompressionQueue(unsigned workers) {
    for (unsigned i = 0; i < workers; ++i) {
        try {
            workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            break;  // fewer threads only make it slower
        }
    }
    // ownEncoder_ being set is what tells Submit to run jobs inline.
    if (workers_.empty()) ownEncoder_ = std::make_unique<Lh5Encoder>();
}

CompressionQueue::~CompressionQueue() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        waiting_.clear();
    }
    workAvailable_.notify_all();
    for (auto& worker : workers_) worker.join();
}

void CompressionQueue::Run(Lh5Encoder* encoder, CompressionJob& job) {
    try {
        // A worker whose encoder could not be made turns each of its jobs into a bad_alloc that
        // Wait rethrows.
        if (!encoder) throw std::bad_alloc();
        job.coded = encoder->Encode(job.input.data(), job.history, job.input.size(), job.bitLimit, job.output);
    } catch (...) {
        job.error = std::current_exception();
    }
}

void CompressionQueue::Submit(const std::shared_ptr<CompressionJob>& job) {
    if (ownEncoder_) {
        Run(ownEncoder_.get(), *job);
        // No worker exists in this branch, so setting done without the lock races with nothing.
        job->done = true;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_.push_back(job);
    }
    workAvailable_.notify_one();
}

void CompressionQueue::Wait(CompressionJob& job) {
    std::unique_lock<std::mutex> lock(mutex_);
    jobDone_.wait(lock, [&] { return job.done; });
    if (job.error) std::rethrow_exception(job.error);
}

void CompressionQueue::Work() {
    std::unique_ptr<Lh5Encoder> encoder;
    try {
        encoder = std::make_unique<Lh5Encoder>();
    } catch (const std::bad_alloc&) {
        // Its jobs then fail, and with them the command.
    }
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        workAvailable_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
        // Stopping is checked before the queue, so a worker exits without taking jobs still
        // waiting.
        if (stopping_) return;
        const std::shared_ptr<CompressionJob> job = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();
        Run(encoder.get(), *job);
        lock.lock();
        job->done = true;
        jobDone_.notify_all();
    }
}

}  // namespace unlha
