#include "ExtendedAttributes.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velko {

std::string Attributes::Names() const {
    char small[512];
    ssize_t size = List(small, sizeof small);
    if (size >= 0) return std::string(small, static_cast<std::size_t>(size));
    std::string names;
    while (errno == ERANGE && (size = List(nullptr, 0)) > 0) {
        names.resize(static_cast<std::size_t>(size));
        size = List(names.data(), names.size());
        if (size >= 0) {
            names.resize(static_cast<std::size_t>(size));
            return names;
        }
    }
    return {};
}

bool Attributes::Get(const char* name, std::vector<char>& value) const {
    for (;;) {
        const ssize_t size = fd_ >= 0 ? fgetxattr(fd_, name, nullptr, 0) : lgetxattr(path_.c_str(), name, nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t read = fd_ >= 0 ? fgetxattr(fd_, name, value.data(), value.size())
                                      : lgetxattr(path_.c_str(), name, value.data(), value.size());
        if (read >= 0) {
            value.resize(static_cast<std::size_t>(read));
            return true;
        }
        if (errno != ERANGE) return false;  // ERANGE: it grew meanwhile
    }
}

int Attributes::Set(const char* name, const std::vector<char>& value) const {
    return fd_ >= 0 ? fsetxattr(fd_, name, value.data(), value.size(), 0)
                    : lsetxattr(path_.c_str(), name, value.data(), value.size(), 0);
}

ssize_t Attributes::List(char* names, std::size_t size) const {
    return fd_ >= 0 ? flistxattr(fd_, names, size) : llistxattr(path_.c_str(), names, size);
}

bool IsKeptAttribute(const char* name) {
    return std::strncmp(name, "user.", 5) == 0 || std::strcmp(name, "system.posix_acl_access") == 0 ||
           std::strcmp(name, "system.posix_acl_default") == 0;
}

KeptAttributes KeptAttributesOf(const Attributes& entry) {
    KeptAttributes kept;
    const std::string names = entry.Names();
    std::vector<char> value;
    for (const char* name = names.c_str(); name < names.c_str() + names.size(); name += std::strlen(name) + 1) {
        if (IsKeptAttribute(name) && entry.Get(name, value)) kept.emplace_back(name, value);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

}  // namespace velko
