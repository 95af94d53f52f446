#pragma once
// Level-2 member headers: the fixed part, then a chain of extended headers
// (header CRC, file name, folder name with 0xFF between steps, Unix mode, and
// Unix owner and group).

#include <cstdint>
#include <string>
#include <vector>

namespace unlha {

struct MemberHeader {
    char method[6] = "-lh0-";  // -lh0-, -lh5- or -lhd-
    std::uint32_t packedSize = 0;
    std::uint32_t originalSize = 0;
    std::uint32_t mtime = 0;  // seconds since 1970, UTC
    std::uint16_t crc = 0;    // of the original data
    std::uint16_t mode = 0;   // Unix type and permission bits
    // The header holds 16-bit ids; an owner or group beyond them is left out.
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    // "Docs/sub/file.txt"; a folder ends in "/"; for a symbolic link the target
    // goes after a "|" as the Unix convention of the format has it.
    std::string path;
    std::string linkTarget;
};

// The header's bytes with its CRC; false when the name does not fit in one.
bool EncodeHeader(const MemberHeader& header, std::vector<std::uint8_t>& out);

// Puts method, sizes and CRC into encoded header bytes and renews the header CRC.
void PatchHeader(std::vector<std::uint8_t>& bytes, const MemberHeader& header);

// The fixed part: enough to learn a header's full size.
constexpr std::size_t kFixedHeaderSize = 26;

// What reading an archive needs of a header: where the member ends and the name
// that a new member of the same path replaces.
struct HeaderSummary {
    std::uint32_t packedSize = 0;
    std::string key;  // the path without link target and without trailing "/"
};

// Checks and reads the header bytes (the full size given by their first two
// bytes); false when they are not a sound level-2 header.
bool DecodeHeader(const std::vector<std::uint8_t>& bytes, HeaderSummary& summary);

// The key a path is compared by: no trailing "/".
std::string MemberKey(const std::string& path);

// Would a member of this name, extracted, land outside the folder it is
// extracted into: a name from the root, or one with a ".." step? A backslash
// counts as a separator too, as extractors on other systems take it.
bool LeadsOutOfFolder(const std::string& name);

}  // namespace unlha
