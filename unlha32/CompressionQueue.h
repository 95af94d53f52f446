#pragma once
// Compresses pieces of members on worker threads while the caller reads the
// sources and writes the archive in order.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "BitWriter.h"

namespace unlha {

class Lh5Encoder;

struct CompressionJob {
    std::vector<std::uint8_t> input;  // what came before (up to a window), then the piece
    std::size_t history = 0;
    // Beyond this many bits the piece is not coded at all (see Lh5Encoder::Encode).
    std::uint64_t bitLimit = UINT64_MAX;
    BitString output;
    bool coded = false;  // false: over the limit, output empty

    bool done = false;  // guarded by the queue
    std::exception_ptr error;
};

class CompressionQueue {
public:
    // With no worker (or none could be started) Submit compresses at once.
    explicit CompressionQueue(unsigned workers);
    ~CompressionQueue();  // drops jobs not yet started and stops the workers
    CompressionQueue(const CompressionQueue&) = delete;
    CompressionQueue& operator=(const CompressionQueue&) = delete;

    void Submit(const std::shared_ptr<CompressionJob>& job);
    // Waits until the job is done; rethrows what went wrong in it.
    void Wait(CompressionJob& job);

private:
    void Work();
    static void Run(Lh5Encoder* encoder, CompressionJob& job);

    std::mutex mutex_;
    std::condition_variable workAvailable_;
    std::condition_variable jobDone_;
    std::deque<std::shared_ptr<CompressionJob>> waiting_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
    std::unique_ptr<Lh5Encoder> ownEncoder_;
};

}  // namespace unlha
