// Our -lh5- encoder against an independent decoder: the input is packed as
// one member, cut into pieces as a large file is (each piece coded with the
// window before it, the pieces' bits joined), and liblhasa must give back
// exactly the input. The first byte is the number of pieces, the second how
// many times the rest is repeated (long matches, several blocks).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "BitWriter.h"
#include "Crc16.h"
#include "FuzzCheck.h"
#include "Lh5Encoder.h"
#include "LhasaMemory.h"
#include "MatchFinder.h"
#include "MemberHeader.h"

namespace {

std::vector<std::uint8_t> Packed(const std::vector<std::uint8_t>& input, std::size_t pieces) {
    static unlha::Lh5Encoder encoder;
    unlha::BitJoiner joiner;
    std::vector<std::uint8_t> packed;
    const std::size_t pieceSize = input.size() / pieces + 1;
    for (std::size_t begin = 0; begin < input.size(); begin += pieceSize) {
        const std::size_t history = std::min<std::size_t>(begin, unlha::MatchFinder::kMaxDistance);
        const std::size_t end = std::min(input.size(), begin + pieceSize);
        unlha::BitString bits;
        FUZZ_CHECK(encoder.Encode(input.data() + begin - history, history, end - begin + history, UINT64_MAX, bits));
        joiner.Append(bits, packed);
    }
    joiner.Finish(packed);
    return packed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t pieces = data[0] % 4 + 1;
    std::vector<std::uint8_t> input;
    for (int copy = 0; copy <= data[1] % 16; ++copy) input.insert(input.end(), data + 2, data + size);

    unlha::MemberHeader header;
    std::memcpy(header.method, "-lh5-", 6);
    header.path = "member";
    header.mode = 0100644;
    header.originalSize = static_cast<std::uint32_t>(input.size());
    header.crc = unlha::Crc16::Of(input.data(), input.size());
    const std::vector<std::uint8_t> coded = Packed(input, pieces);
    header.packedSize = static_cast<std::uint32_t>(coded.size());
    std::vector<std::uint8_t> archive;
    FUZZ_CHECK(unlha::EncodeHeader(header, archive));
    unlha::PatchHeader(archive, header);
    archive.insert(archive.end(), coded.begin(), coded.end());
    archive.push_back(0);

    const std::vector<velko::fuzz::LhasaMember> members = velko::fuzz::ReadWithLhasa(archive, true);
    FUZZ_CHECK(members.size() == 1);
    FUZZ_CHECK(members[0].name == "member" && members[0].method == "-lh5-");
    FUZZ_CHECK(members[0].data == input);
    return 0;
}
