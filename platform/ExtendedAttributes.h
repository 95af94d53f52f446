#pragma once
// The extended attributes a copy keeps: the user's own ("user.*") and the
// access and default ACLs. Security labels and capabilities belong to the
// system the source lives on and are never carried over or compared.

#include <string>
#include <utility>
#include <vector>

namespace velko {

// One entry's attributes, reached through its descriptor, or through its path
// for an entry that is never opened (a FIFO, or a copy that may be unreadable).
class Attributes {
public:
    explicit Attributes(int fd) : fd_(fd) {}
    // An entry of an open folder, never through a link in its place.
    Attributes(int folderFd, const char* name) : folderFd_(folderFd), name_(name) {}

    // The names, each ending in a zero byte; none when the entry cannot tell.
    std::string Names() const;
    // The value, or false when it cannot be read (gone since it was listed).
    bool Get(const char* name, std::vector<char>& value) const;
    // 0, or -1 with errno.
    int Set(const char* name, const std::vector<char>& value) const;

private:
    ssize_t List(char* names, std::size_t size) const;
    // The entry's path through /proc, for the xattr calls that have no *at form.
    std::string ProcPath() const;

    int fd_ = -1;
    int folderFd_ = -1;
    const char* name_ = nullptr;
};

bool IsKeptAttribute(const char* name);

// The kept attributes with their values, in name order.
using KeptAttributes = std::vector<std::pair<std::string, std::vector<char>>>;
KeptAttributes KeptAttributesOf(const Attributes& entry);

}  // namespace velko
