#pragma once
// Where an LHA archive can be cut so that each part, read on its own, is an
// archive of whole members: the parts can then be decoded at the same time.

#include <cstdint>
#include <vector>

namespace velko {

// The offsets where parts begin: 0 first, then at most parts - 1 member starts,
// chosen so that the parts hold about the same amount of data to decode.
// Where a header cannot be understood the cutting ends, and the rest of the
// archive stays in the last part: reading it shows what is wrong there.
std::vector<std::uint64_t> CutAtMembers(int fd, std::uint64_t size, unsigned parts);

}  // namespace velko
