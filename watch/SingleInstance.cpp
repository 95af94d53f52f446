#include "SingleInstance.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "PrivateLock.h"

namespace velko {
namespace {

// A file name for the settings file's path: FNV-1a, stable from one start to the next.
std::string LockName(const std::string& settingsFile) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : settingsFile) hash = (hash ^ c) * 1099511628211ull;
    char name[40];
    std::snprintf(name, sizeof name, "monitor-%016llx.lock", static_cast<unsigned long long>(hash));
    return name;
}

}  // namespace

bool TakeSingleInstanceLock(const std::string& settingsFile) {
    UniqueFd lock = TakePrivateLock(LockName(settingsFile), std::chrono::milliseconds(0));
    // Without a private folder to lock in, the monitor runs unguarded rather
    // than not at all.
    if (lock.Get() < 0) return errno != EWOULDBLOCK;
    lock.Release();  // held until the process ends, on purpose
    return true;
}

}  // namespace velko
