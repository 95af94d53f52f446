// A file with holes is copied by its data extents: the copy reads the same and
// takes no more room than its source.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

#include "FileCopy.h"
#include "TempFolder.h"
#include "UniqueFd.h"

namespace velko {
namespace {

// Sizes below are in MiB. Unaligned offsets and lengths, such as kMiB + 5 or 20 * kMiB - 3, make
// data begin and end inside a block.
constexpr off_t kMiB = 1 << 20;

// A run of data bytes; every byte of the file outside the listed extents is a hole.
struct Extent {
    off_t offset;
    off_t size;
};

struct HoleCase {
    const char* name;
    off_t size;
    std::vector<Extent> data;
};

const HoleCase kHoleCases[] = {
    {"hole at the end", 32 * kMiB, {{0, kMiB}}},
    {"data at the end", 32 * kMiB, {{31 * kMiB, kMiB}}},
    {"holes around data", 32 * kMiB, {{8 * kMiB, kMiB + 5}, {20 * kMiB - 3, 2 * kMiB}}},
    {"hole only", 32 * kMiB, {}},
    {"one byte past a hole", 16 * kMiB + 1, {{16 * kMiB, 1}}},
};

// Reads the whole file with a single pread. Holes read back as zero bytes, so equal contents also
// show that the copy's holes read as zeros.
std::string Content(const std::string& path) {
    const UniqueFd fd(open(path.c_str(), O_RDONLY));
    struct stat st {};
    fstat(fd.Get(), &st);
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    EXPECT_EQ(pread(fd.Get(), bytes.data(), bytes.size(), 0), st.st_size) << path;
    return bytes;
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st;
}

TEST(HoleCopy, HolesStayHolesAndTheContentIsTheSame) {
    TempFolder temp;
    const std::string source = temp.MakeFolder("source");
    const std::string copy = temp.MakeFolder("copy");
    for (const HoleCase& c : kHoleCases) {
        const UniqueFd fd(open((source + c.name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
        for (const Extent& e : c.data) {
            // Each extent is filled with a letter taken from its offset, so data copied to the
            // wrong place changes the contents. For example, offset 8 * kMiB = 8388608 leaves 20
            // after % 26 and is filled with 'u'.
            const std::string bytes(static_cast<std::size_t>(e.size), static_cast<char>('a' + e.offset % 26));
            ASSERT_EQ(pwrite(fd.Get(), bytes.data(), bytes.size(), e.offset), e.size) << c.name;
        }
        // Sets the size after the writes. The bytes past the last extent become a hole, and "hole
        // only" is 32 MiB with no data at all.
        ASSERT_EQ(ftruncate(fd.Get(), c.size), 0);
    }

    const UniqueFd sourceFd(open(source.c_str(), O_RDONLY | O_DIRECTORY));
    const UniqueFd copyFd(open(copy.c_str(), O_RDONLY | O_DIRECTORY));
    HardLinks links;
    for (const HoleCase& c : kHoleCases) {
        const CopyResult result = CopyFileAt(sourceFd.Get(), c.name, copyFd.Get(), links);
        ASSERT_TRUE(result.ok) << c.name;
        // The reported size counts holes, so it is the full logical size.
        EXPECT_EQ(result.size, c.size) << c.name;
        const struct stat original = StatOf(source + c.name);
        // st_blocks counts 512-byte units, so the allowance of 2048 checked below is 1 MiB.
        const struct stat copied = StatOf(copy + c.name);
        EXPECT_EQ(copied.st_size, c.size) << c.name;
        // Room for a file system's rounding of extents, far below the holes' size.
        EXPECT_LE(copied.st_blocks, original.st_blocks + 2048) << c.name;
        EXPECT_TRUE(Content(copy + c.name) == Content(source + c.name)) << c.name;
    }
}

}  // namespace
}  // namespace velko
