#pragma once
// An existing archive that a new command extends: its member directory and its
// file, from which the kept members are copied over unchanged.

#include <cstdint>
#include <string>
#include <vector>

#include "UniqueFd.h"

namespace unlha {

struct StoredMember {
    std::uint64_t offset;  // of the header
    std::uint64_t size;    // header and data
    std::string key;       // see MemberKey
};

class StoredArchive {
public:
    // Opens and reads the archive if there is one; throws UnlhaError when it
    // cannot be read or is not a sound archive.
    explicit StoredArchive(const std::string& path);
    StoredArchive(const StoredArchive&) = delete;
    StoredArchive& operator=(const StoredArchive&) = delete;

    int Fd() const { return fd_.Get(); }
    const std::vector<StoredMember>& Members() const { return members_; }
    // Is this the archive file? (It may lie in the folder being packed.)
    bool IsSameFile(dev_t device, ino_t inode) const;

private:
    velko::UniqueFd fd_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::vector<StoredMember> members_;
};

}  // namespace unlha
