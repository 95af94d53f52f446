#pragma once
// What a faithful copy shares with its source, read back for comparison, and
// the means to give test files owners, ACLs and times.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace velko {

struct Properties {
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;  // permission and special bits
    timespec mtime{};
    std::map<std::string, std::string> xattrs;
};

inline Properties PropertiesOf(const std::string& path) {
    Properties p;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return p;
    p.uid = st.st_uid;
    p.gid = st.st_gid;
    p.mode = st.st_mode & 07777;
    p.mtime = st.st_mtim;
    std::string names(65536, '\0');
    const ssize_t size = llistxattr(path.c_str(), names.data(), names.size());
    for (const char* name = names.c_str(); size > 0 && name < names.c_str() + size; name += strlen(name) + 1) {
        std::string value(65536, '\0');
        const ssize_t n = lgetxattr(path.c_str(), name, value.data(), value.size());
        p.xattrs[name] = value.substr(0, n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    return p;
}

// One line, so that a failed comparison shows what differs.
inline std::string Render(const Properties& p) {
    std::ostringstream out;
    out << "owner " << p.uid << ":" << p.gid << " mode " << std::oct << p.mode << std::dec << " mtime "
        << p.mtime.tv_sec << "." << p.mtime.tv_nsec;
    for (const auto& [name, value] : p.xattrs) {
        out << " " << name << "=";
        for (unsigned char c : value) out << std::hex << static_cast<int>(c) << std::dec << ",";
    }
    return out.str();
}

inline std::string Described(const std::string& path) {
    return Render(PropertiesOf(path));
}

// A POSIX ACL in the kernel's xattr form: the owner, one named user, the group,
// the mask and others (read and search), as `setfacl -m u:ID:PERMS` leaves it.
inline std::string AclNamingUser(uid_t user, unsigned perms) {
    std::string bytes;
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    constexpr std::uint32_t kUndefined = 0xFFFFFFFF;
    put(2, 4);  // version
    const struct { std::uint16_t tag; std::uint16_t perms; std::uint32_t id; } entries[] = {
        {0x01, 7, kUndefined}, {0x02, static_cast<std::uint16_t>(perms), user},
        {0x04, 5, kUndefined}, {0x10, 7, kUndefined}, {0x20, 5, kUndefined}};
    for (const auto& e : entries) {
        put(e.tag, 2);
        put(e.perms, 2);
        put(e.id, 4);
    }
    return bytes;
}

inline bool SetXattr(const std::string& path, const char* name, const std::string& value) {
    return lsetxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

inline bool SetTimes(const std::string& path, time_t accessed, time_t modified) {
    const timespec times[2] = {{accessed, 0}, {modified, 123456789}};
    return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace velko
