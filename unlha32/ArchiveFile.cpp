/*
 * Writes the new archive through a 1 MiB buffer, using pwrite at flushed_, the count of bytes
 * already in the file. WriteAt, CopyFrom, TruncateTo and Commit each flush first, so the file ends
 * exactly at flushed_. Size is flushed_ plus the buffered bytes. Failures are thrown as UnlhaError
 * with the final path and an errno value.
 */
#include "ArchiveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "CopyRange.h"
#include "Unlha32Api.h"
#include "UnlhaError.h"

namespace unlha {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;

// An archive holds every source, private ones too: only its owner may read it.
constexpr mode_t kArchiveMode = 0600;

}  // namespace

ArchiveFile::ArchiveFile(const std::string& finalPath)
    : finalPath_(finalPath), file_(finalPath, kArchiveMode, false) {
    // Device and inode are kept so that IsSameFile can recognise this file while the source folder
    // is walked.
    struct stat st {};
    if (file_.Fd() < 0 || fstat(file_.Fd(), &st) != 0) {
        throw UnlhaError(UNLHA_ERROR_CANNOT_WRITE, finalPath, errno);
    }
    device_ = st.st_dev;
    inode_ = st.st_ino;
    buffer_.reserve(kBufferSize);
}

void ArchiveFile::Fail(int error) const {
    throw UnlhaError(UNLHA_ERROR_CANNOT_WRITE, finalPath_, error);
}

void ArchiveFile::Flush() {
    const std::uint8_t* p = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
        // Writes at an explicit offset rather than the descriptor's position, so copies and
        // patches made by offset never move where buffered bytes land.
        const ssize_t n = pwrite(file_.Fd(), p, left, static_cast<off_t>(flushed_));
        if (n < 0 && errno == EINTR) continue;
        // A write that returns zero would loop forever, so it is reported as ENOSPC.
        if (n <= 0) Fail(n < 0 ? errno : ENOSPC);
        p += n;
        left -= static_cast<std::size_t>(n);
        flushed_ += static_cast<std::uint64_t>(n);
    }
    buffer_.clear();
}

void ArchiveFile::Write(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        // Fills the buffer only up to capacity. With 10 bytes of room and 25 to write, 10 go in,
        // the full buffer is flushed, and the other 15 start the next buffer.
        const std::size_t n = std::min(size, kBufferSize - buffer_.size());
        buffer_.insert(buffer_.end(), p, p + n);
        p += n;
        size -= n;
        if (buffer_.size() == kBufferSize) Flush();
    }
}

void ArchiveFile::WriteAt(std::uint64_t offset, const std::vector<std::uint8_t>& bytes) {
    // Flushing first means no buffered bytes can land later on top of the patch.
    Flush();
    // A header patched in place: bytes already written over, never more room.
    const ssize_t n = pwrite(file_.Fd(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n != static_cast<ssize_t>(bytes.size())) Fail(n < 0 ? errno : EIO);
}

void ArchiveFile::CopyFrom(int fd, std::uint64_t offset, std::uint64_t size) {
    Flush();
    auto in = static_cast<off_t>(offset);
    auto out = static_cast<off_t>(flushed_);
    const std::int64_t copied = velko::CopyRange(fd, &in, file_.Fd(), &out, size);
    if (copied < 0) Fail(errno);
    if (static_cast<std::uint64_t>(copied) != size) Fail(EIO);  // the old archive ended early
    // CopyRange moved out past the copied bytes, which is the new end of the file.
    flushed_ = static_cast<std::uint64_t>(out);
}

void ArchiveFile::TruncateTo(std::uint64_t offset) {
    Flush();
    if (ftruncate(file_.Fd(), static_cast<off_t>(offset)) != 0) Fail(errno);
    // Later writes continue at the cut point.
    flushed_ = offset;
}

void ArchiveFile::Commit() {
    Flush();
    if (!file_.Commit()) Fail(errno);
}

}  // namespace unlha
