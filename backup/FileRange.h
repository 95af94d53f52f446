#pragma once
// A byte range of an open file, read in order through one buffer with pread:
// threads can each read their own range of one descriptor.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velko {

class FileRange {
public:
    FileRange(int fd, std::uint64_t begin, std::uint64_t end);

    // Copies up to size bytes; fewer only at the range's end. -1 when the file
    // cannot be read (see Error()).
    long Read(void* out, std::size_t size);
    // Moves on by bytes; false when that passes the range's end.
    bool Skip(std::uint64_t bytes);

    // The offset in the file of the next byte to be read.
    std::uint64_t Position() const { return position_; }
    // errno of the read that failed, or 0.
    int Error() const { return error_; }

private:
    const int fd_;
    const std::uint64_t end_;
    std::uint64_t position_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t bufferStart_ = 0;  // offset of buffer_[0] in the file
    std::size_t bufferFill_ = 0;
    int error_ = 0;
};

}  // namespace velko
