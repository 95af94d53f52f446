/*
 * Reads a file range through a 64 KiB buffer refilled by pread at the current position, so no
 * shared file offset is moved.
 */
#include "FileRange.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velko {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

FileRange::FileRange(int fd, std::uint64_t begin, std::uint64_t end)
    : fd_(fd), end_(end), position_(begin), buffer_(kBufferSize) {}

long FileRange::Read(void* out, std::size_t size) {
    auto* to = static_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    while (done < size && position_ < end_) {
        // Refills only when the position has left the buffered window, as after a Skip past it or
        // on the first call, when the buffer is empty.
        if (position_ < bufferStart_ || position_ >= bufferStart_ + bufferFill_) {
            // With begin 0 and end 100000, the first refill asks for 65536 bytes and the second
            // for 34464.
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kBufferSize, end_ - position_));
            const ssize_t got = pread(fd_, buffer_.data(), want, static_cast<off_t>(position_));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                // A zero-byte read before end_ means the file shrank, and it is told as EIO.
                error_ = got < 0 ? errno : EIO;  // the file is shorter than it was
                return -1;
            }
            bufferStart_ = position_;
            bufferFill_ = static_cast<std::size_t>(got);
        }
        const std::size_t at = static_cast<std::size_t>(position_ - bufferStart_);
        const std::size_t n = std::min(size - done, bufferFill_ - at);
        std::memcpy(to + done, buffer_.data() + at, n);
        done += n;
        position_ += n;
    }
    return static_cast<long>(done);
}

bool FileRange::Skip(std::uint64_t bytes) {
    if (bytes > end_ - position_) return false;
    position_ += bytes;
    return true;
}

}  // namespace velko
