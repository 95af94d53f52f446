#include "ArchiveCuts.h"

#include <cstddef>

#include "FileRange.h"

namespace velko {
namespace {

// The start of every header: the sizes and the header level.
constexpr std::size_t kHeaderStart = 21;

std::uint32_t Little(const std::uint8_t* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

struct Member {
    std::uint64_t offset;
    std::uint64_t work;  // roughly, what decoding it costs
};

// Every member up to the end mark, or up to the first header not understood.
std::vector<Member> Members(int fd, std::uint64_t size) {
    std::vector<Member> members;
    FileRange range(fd, 0, size);
    std::uint8_t header[kHeaderStart];
    while (range.Position() < size) {
        const std::uint64_t offset = range.Position();
        // The end mark, a single 0, is shorter than any header.
        if (range.Read(header, sizeof header) != static_cast<long>(sizeof header)) break;
        const std::uint32_t packed = Little(header + 7, 4);
        const std::uint32_t original = Little(header + 11, 4);
        std::uint64_t length = 0;
        switch (header[20]) {
            case 0:
            case 1:  // a one-byte header size after which the data (and, level 1, extensions) follow
                if (header[0] == 0) return members;
                length = 2u + header[0] + std::uint64_t{packed};
                break;
            case 2:  // a two-byte size of the whole header, extensions included
                length = Little(header, 2) + std::uint64_t{packed};
                break;
            default:
                return members;
        }
        if (length < sizeof header || !range.Skip(length - sizeof header)) break;
        members.push_back({offset, std::uint64_t{original} + packed + 64});
    }
    return members;
}

}  // namespace

std::vector<std::uint64_t> CutAtMembers(int fd, std::uint64_t size, unsigned parts) {
    std::vector<std::uint64_t> cuts{0};
    if (parts < 2) return cuts;
    const std::vector<Member> members = Members(fd, size);
    std::uint64_t total = 0;
    for (const Member& member : members) total += member.work;
    std::uint64_t done = 0;
    for (const Member& member : members) {
        // A part begins at the first member past its share.
        if (member.offset > 0 && done * parts >= total * cuts.size()) cuts.push_back(member.offset);
        if (cuts.size() == parts) break;
        done += member.work;
    }
    return cuts;
}

}  // namespace velko
