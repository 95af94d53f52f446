/*
 * Builds, patches and checks level-2 member headers as byte vectors, and gives the key and escape
 * check for member names. EncodeHeader lays out the fixed part, then a chain of extended headers,
 * each one's size going into the two bytes left at the end of the one before. PatchHeader rewrites
 * the fixed fields once sizes and CRC are known. Both end in RenewCrc, which relies on the common
 * header coming first in the chain. DecodeHeader walks the chain back, checks the CRC and joins
 * folder and file name into a key.
 */
#include "MemberHeader.h"

#include <algorithm>
#include <cstring>

#include "Crc16.h"

namespace unlha {
namespace {

enum ExtendedType : std::uint8_t {
    kCommon = 0x00,  // the header CRC
    kFileName = 0x01,
    kFolderName = 0x02,
    kUnixMode = 0x50,
    kUnixOwner = 0x51,  // group id, then user id
};

constexpr std::uint8_t kFolderSeparator = 0xFF;
// The first extended header's size sits at 24 and 25 and its type at 26, so its CRC data starts at
// 27.
constexpr std::size_t kHeaderCrcOffset = kFixedHeaderSize + 1;

void Put16(std::uint8_t* p, unsigned v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}
unsigned Get16(const std::uint8_t* p) {
    return p[0] | (p[1] << 8);
}
std::uint32_t Get32(const std::uint8_t* p) {
    return Get16(p) | (static_cast<std::uint32_t>(Get16(p + 2)) << 16);
}

void PutFixedFields(std::vector<std::uint8_t>& b, const MemberHeader& h) {
    std::memcpy(&b[2], h.method, 5);
    Put32(&b[7], h.packedSize);
    Put32(&b[11], h.originalSize);
    Put32(&b[15], h.mtime);
    Put16(&b[21], h.crc);
}

// The field is zeroed before summing, so the stored CRC covers the header with that field at 0;
// DecodeHeader checks it the same way.
void RenewCrc(std::vector<std::uint8_t>& b) {
    Put16(&b[kHeaderCrcOffset], 0);
    Put16(&b[kHeaderCrcOffset], Crc16::Of(b.data(), b.size()));
}

}  // namespace

std::string MemberKey(const std::string& path) {
    return !path.empty() && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
}

// Splits at either separator; begin may equal the size, so an empty last step is checked too. For
// "a/../b" the steps are "a", "..", "b", and the second returns true; "..." does not match.
bool LeadsOutOfFolder(const std::string& name) {
    if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return true;
    for (std::size_t begin = 0; begin <= name.size();) {
        const std::size_t end = std::min(name.find_first_of("/\\", begin), name.size());
        if (name.compare(begin, end - begin, "..") == 0) return true;
        begin = end + 1;
    }
    return false;
}

bool EncodeHeader(const MemberHeader& h, std::vector<std::uint8_t>& b) {
    const std::size_t slash = h.path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string fileName = h.path.substr(nameStart);
    if (!h.linkTarget.empty()) fileName += "|" + h.linkTarget;
    std::string folder = h.path.substr(0, nameStart);
    for (char& c : folder)
        if (c == '/') c = static_cast<char>(kFolderSeparator);

    b.assign(kFixedHeaderSize, 0);
    b[19] = 0x20;  // reserved, as MS-DOS attributes were
    b[20] = 2;     // header level
    b[23] = 'U';   // made on Unix: Unix mode and names
    PutFixedFields(b, h);
    // Each extended header: type, data, then the size of the next one (0: last).
    std::size_t nextSizeAt = 24;
    // Each size counts the type byte, the data and the next size field: 2 bytes of CRC data give
    // 5. The next size is left at 0, marking the last header until another is added.
    auto extend = [&](std::uint8_t type, const void* data, std::size_t size) {
        Put16(&b[nextSizeAt], static_cast<unsigned>(size + 3));
        b.push_back(type);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        b.insert(b.end(), bytes, bytes + size);
        nextSizeAt = b.size();
        b.push_back(0);
        b.push_back(0);
    };
    // Refused before anything is built, so each name's extended size stays within 16 bits.
    if (fileName.size() + folder.size() > 0xFF00) return false;
    const std::uint8_t noCrcYet[2] = {0, 0};
    extend(kCommon, noCrcYet, 2);
    if (!fileName.empty()) extend(kFileName, fileName.data(), fileName.size());
    if (!folder.empty()) extend(kFolderName, folder.data(), folder.size());
    std::uint8_t mode[2];
    Put16(mode, h.mode);
    extend(kUnixMode, mode, 2);
    // The owner header is left out unless both ids fit in 16 bits.
    if (h.uid <= 0xFFFF && h.gid <= 0xFFFF) {
        std::uint8_t owner[4];
        Put16(owner, h.gid);
        Put16(owner + 2, h.uid);
        extend(kUnixOwner, owner, 4);
    }
    // A header whose size has a zero low byte would start with a zero, which
    // readers take for the end of the archive: one byte of padding avoids it.
    if ((b.size() & 0xFF) == 0) b.push_back(0);
    // The whole header has to fit the 16-bit size at its start.
    if (b.size() > 0xFFFF) return false;
    Put16(&b[0], static_cast<unsigned>(b.size()));
    RenewCrc(b);
    return true;
}

void PatchHeader(std::vector<std::uint8_t>& b, const MemberHeader& h) {
    PutFixedFields(b, h);
    RenewCrc(b);
}

bool DecodeHeader(const std::vector<std::uint8_t>& b, HeaderSummary& summary) {
    // Only whole level-2 headers pass: the first two bytes must give exactly the vector's length.
    if (b.size() < kFixedHeaderSize || Get16(&b[0]) != b.size() || b[20] != 2) return false;
    const bool isFolderEntry = std::memcmp(&b[2], "-lhd-", 5) == 0;
    summary.packedSize = Get32(&b[7]);
    std::string fileName, folder;
    std::size_t crcAt = 0;  // the common header can sit anywhere in the chain
    std::size_t at = 24;
    // A zero size ends the chain. From at = 24 and size 5, start is 26, the data is at 27 and 28,
    // and the next size is read at 29.
    for (unsigned size = Get16(&b[at]); size != 0; size = Get16(&b[at])) {
        const std::size_t start = at + 2;
        if (size < 3 || start + size > b.size()) return false;
        const std::uint8_t* data = &b[start + 1];
        const std::size_t dataSize = size - 3;
        switch (b[start]) {
            case kCommon:
                if (dataSize < 2) return false;
                crcAt = start + 1;
                break;
            case kFileName: fileName.assign(reinterpret_cast<const char*>(data), dataSize); break;
            case kFolderName: folder.assign(reinterpret_cast<const char*>(data), dataSize); break;
            default: break;
        }
        at = start + size - 2;
    }
    if (crcAt == 0) return false;
    // Checked on a copy, so the caller's bytes keep their stored CRC.
    std::vector<std::uint8_t> check = b;
    Put16(&check[crcAt], 0);
    if (Crc16::Of(check.data(), check.size()) != Get16(&b[crcAt])) return false;

    for (char& c : folder)
        if (static_cast<std::uint8_t>(c) == kFolderSeparator) c = '/';
    if (!folder.empty() && folder.back() != '/') folder += '/';
    // Folders and links both use -lhd-; cutting at "|" leaves a link's own name without its
    // target.
    if (isFolderEntry) fileName = fileName.substr(0, fileName.find('|'));
    summary.key = MemberKey(folder + fileName);
    return true;
}

}  // namespace unlha
