/*
 * Owns one file descriptor, movable but not copyable, and closes it on destruction when it is
 * non-negative; -1 means none.
 */
#pragma once
// An open file descriptor, closed when the handle goes.

#include <unistd.h>

#include <utility>

namespace unlha {

class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileHandle& operator=(FileHandle&& other) noexcept {
        // Swapping hands this handle's old descriptor to other, which closes it when it goes.
        std::swap(fd_, other.fd_);
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (fd_ >= 0) close(fd_);
    }
    int Fd() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace unlha
