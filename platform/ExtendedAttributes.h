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
    // An entry of an open folder, by its path through /proc: xattr calls have
    // no *at form.
    Attributes(int folderFd, const char* name)
        : path_("/proc/self/fd/" + std::to_string(folderFd) + "/" + name) {}

    // The names, each ending in a zero byte; none when the entry cannot tell.
    std::string Names() const;
    // The value, or false when it cannot be read (gone since it was listed).
    bool Get(const char* name, std::vector<char>& value) const;
    // 0, or -1 with errno.
    int Set(const char* name, const std::vector<char>& value) const;

private:
    ssize_t List(char* names, std::size_t size) const;

    int fd_ = -1;
    std::string path_;
};

bool IsKeptAttribute(const char* name);

// The kept attributes with their values, in name order.
using KeptAttributes = std::vector<std::pair<std::string, std::vector<char>>>;
KeptAttributes KeptAttributesOf(const Attributes& entry);

}  // namespace velko
