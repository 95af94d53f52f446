#include "ExtendedAttributes.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

// Linux 6.13 lists the attributes of a folder's entry by name, without the
// path through /proc that costs more than the listing; the number is the same
// on every architecture.
#ifndef SYS_listxattrat
#define SYS_listxattrat 465
#endif

namespace velko {
namespace {

// Cleared at the first refusal: by an older kernel (ENOSYS), or by a seccomp
// filter that does not know the call (EPERM, which a listing never returns).
std::atomic<bool> listingByNameWorks = true;

}  // namespace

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
        const ssize_t size =
            fd_ >= 0 ? fgetxattr(fd_, name, nullptr, 0) : lgetxattr(ProcPath().c_str(), name, nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t read = fd_ >= 0 ? fgetxattr(fd_, name, value.data(), value.size())
                                      : lgetxattr(ProcPath().c_str(), name, value.data(), value.size());
        if (read >= 0) {
            value.resize(static_cast<std::size_t>(read));
            return true;
        }
        if (errno != ERANGE) return false;  // ERANGE: it grew meanwhile
    }
}

int Attributes::Set(const char* name, const std::vector<char>& value) const {
    return fd_ >= 0 ? fsetxattr(fd_, name, value.data(), value.size(), 0)
                    : lsetxattr(ProcPath().c_str(), name, value.data(), value.size(), 0);
}

ssize_t Attributes::List(char* names, std::size_t size) const {
    if (fd_ >= 0) return flistxattr(fd_, names, size);
    if (listingByNameWorks.load(std::memory_order_relaxed)) {
        const auto listed =
            static_cast<ssize_t>(syscall(SYS_listxattrat, folderFd_, name_, AT_SYMLINK_NOFOLLOW, names, size));
        if (listed >= 0 || (errno != ENOSYS && errno != EPERM)) return listed;
        listingByNameWorks.store(false, std::memory_order_relaxed);
    }
    return llistxattr(ProcPath().c_str(), names, size);
}

std::string Attributes::ProcPath() const {
    return "/proc/self/fd/" + std::to_string(folderFd_) + "/" + name_;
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
