#pragma once
// The archive being written. It is a new file beside the final name, and only
// Commit puts it there (by rename, once it is on disk), so the previous archive
// stays whole until the new one is complete; without Commit the new file is
// removed.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AtomicFile.h"

namespace unlha {

class ArchiveFile {
public:
    // Creates the new file; throws UnlhaError.
    explicit ArchiveFile(const std::string& finalPath);
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    // Every operation throws UnlhaError (UNLHA_ERROR_CANNOT_WRITE) on failure.
    void Write(const void* data, std::size_t size);
    void Write(const std::vector<std::uint8_t>& bytes) { Write(bytes.data(), bytes.size()); }
    // Overwrites bytes written earlier.
    void WriteAt(std::uint64_t offset, const std::vector<std::uint8_t>& bytes);
    // Appends size bytes of another file, from offset on.
    void CopyFrom(int fd, std::uint64_t offset, std::uint64_t size);
    // Drops everything from offset on.
    void TruncateTo(std::uint64_t offset);
    std::uint64_t Size() const { return flushed_ + buffer_.size(); }
    // The descriptor, with everything written so far in the file: to copy from.
    int FlushedFd() {
        Flush();
        return file_.Fd();
    }

    // Is this the file being written? (It may lie in the folder being packed.)
    bool IsSameFile(dev_t device, ino_t inode) const { return device == device_ && inode == inode_; }

    // Makes the file durable and renames it over the final name.
    void Commit();

private:
    void Flush();
    [[noreturn]] void Fail(int error) const;

    const std::string finalPath_;  // names the archive in reports
    velko::Replacement file_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t flushed_ = 0;
};

}  // namespace unlha
