#include "CopyRange.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace velko {
namespace {

constexpr std::size_t kBufferSize = 1 << 18;
// What the kernel copies in one call: small enough that a stop request is
// heard within a fraction of a second on any disk.
constexpr std::uint64_t kKernelPiece = 1 << 26;

std::int64_t Cancelled() {
    errno = ECANCELED;
    return -1;
}

ssize_t ReadAt(int fd, void* data, std::size_t size, off_t* offset) {
    const ssize_t n = offset ? pread(fd, data, size, *offset) : read(fd, data, size);
    if (n > 0 && offset) *offset += n;
    return n;
}

ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t* offset) {
    const ssize_t n = offset ? pwrite(fd, data, size, *offset) : write(fd, data, size);
    if (n > 0 && offset) *offset += n;
    return n;
}

std::int64_t CopyThroughBuffer(int in, off_t* inOffset, int out, off_t* outOffset, std::uint64_t size,
                               bool* writeFailed, const std::stop_token& stop) {
    static thread_local std::vector<char> buffer(kBufferSize);
    std::uint64_t copied = 0;
    while (copied < size) {
        if (stop.stop_requested()) return Cancelled();
        const ssize_t got = ReadAt(in, buffer.data(), std::min<std::uint64_t>(size - copied, buffer.size()), inOffset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        for (ssize_t put = 0; put < got;) {
            const ssize_t n = WriteAt(out, buffer.data() + put, static_cast<std::size_t>(got - put), outOffset);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0) errno = ENOSPC;
                if (writeFailed) *writeFailed = true;
                return -1;
            }
            put += n;
        }
        copied += static_cast<std::uint64_t>(got);
    }
    return static_cast<std::int64_t>(copied);
}

}  // namespace

std::int64_t CopyRange(int in, off_t* inOffset, int out, off_t* outOffset, std::uint64_t size,
                       bool* writeFailed, std::stop_token stop) {
    if (writeFailed) *writeFailed = false;
    std::uint64_t copied = 0;
    while (copied < size) {
        if (stop.stop_requested()) return Cancelled();
        const std::size_t chunk = static_cast<std::size_t>(std::min(size - copied, kKernelPiece));
        const ssize_t n = copy_file_range(in, inOffset, out, outOffset, chunk, 0);
        if (n > 0) {
            copied += static_cast<std::uint64_t>(n);
            continue;
        }
        // Files like /proc ones report no size, and the kernel then copies
        // nothing: a read tells whether the end has really come.
        if (n == 0 && copied == 0) return CopyThroughBuffer(in, inOffset, out, outOffset, size, writeFailed, stop);
        if (n == 0) break;
        if (errno == EINTR) continue;
        // Not offered between these file systems or for this kind of file; and
        // where it failed, the plain calls tell which side it was.
        const std::int64_t rest =
            CopyThroughBuffer(in, inOffset, out, outOffset, size - copied, writeFailed, stop);
        return rest < 0 ? -1 : static_cast<std::int64_t>(copied) + rest;
    }
    return static_cast<std::int64_t>(copied);
}

}  // namespace velko
