// Where the read-back cuts an archive, on bytes of any kind: the cuts start at
// 0, grow strictly, stay inside the file, and are never more than the parts
// asked for. The first byte of the input is the number of parts.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "ArchiveCuts.h"
#include "FuzzCheck.h"
#include "UniqueFd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned parts = data[0] % 17;
    const velko::UniqueFd file(memfd_create("archive", MFD_CLOEXEC));
    FUZZ_CHECK(file.Get() >= 0);
    FUZZ_CHECK(write(file.Get(), data + 1, size - 1) == static_cast<ssize_t>(size - 1));

    const std::vector<std::uint64_t> cuts = velko::CutAtMembers(file.Get(), size - 1, parts);
    FUZZ_CHECK(!cuts.empty() && cuts.front() == 0);
    FUZZ_CHECK(cuts.size() <= std::max(parts, 1u));
    for (std::size_t i = 1; i < cuts.size(); ++i) {
        FUZZ_CHECK(cuts[i] > cuts[i - 1]);
        FUZZ_CHECK(cuts[i] < size - 1);
    }
    return 0;
}
