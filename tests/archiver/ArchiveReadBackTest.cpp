// The read-back of an archive large enough to be decoded in parts at once: it
// is cut only where members begin, a sound archive reads back clean, and a
// fault in any part is found and named.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "ArchiveCuts.h"
#include "ArchiveReadBack.h"
#include "ArchiverBinding.h"
#include "TempFolder.h"
#include "UniqueFd.h"

namespace velko {
namespace {

constexpr int kFiles = 400;

std::string Noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

std::string Name(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "Docs/f%03d.bin", i);
    return name;
}

class ReadBackInParts : public ::testing::Test {
protected:
    void SetUp() override {
        // Files that do not compress are stored as they are: 3.2 MB, several
        // parts, and each file's bytes can be found in the archive.
        for (int i = 0; i < kFiles; ++i) {
            contents.push_back(Noise(8192, static_cast<unsigned>(i)));
            scratch.Write("src/" + Name(i), contents.back());
        }
        ArchiverBinding archiver;
        std::string output;
        ASSERT_EQ(archiver.Unlha(0, "a \"" + archive + "\" \"" + scratch.Path() + "src/\" \"Docs/*\"", output, 1000),
                  0)
            << output;
        sound = ReadFile(archive);
    }

    std::vector<std::string> CheckWith(const std::string& bytes) {
        std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
        ArchiveReadBack readBack(scratch.Path() + "dest/", abortRequested.get_token());
        readBack.ExpectSource(scratch.Path() + "src/Docs/", "Docs/");
        return readBack.Check(archive);
    }

    // Where the i-th file's bytes, and its header, begin in the archive.
    std::size_t DataOf(int i) const { return sound.find(contents[i]); }
    std::size_t HeaderOf(int i) const { return sound.rfind("-lh0-", DataOf(i)) - 2; }

    TempFolder scratch;
    std::stop_source abortRequested;
    const std::string archive = scratch.Path() + "made.lzh";
    std::vector<std::string> contents;
    std::string sound;
};

TEST_F(ReadBackInParts, CutsFallWhereMembersBeginAndShareTheWork) {
    const UniqueFd file(open(archive.c_str(), O_RDONLY | O_CLOEXEC));
    const std::vector<std::uint64_t> cuts = CutAtMembers(file.Get(), sound.size(), 8);
    ASSERT_EQ(cuts.size(), 8u);
    EXPECT_EQ(cuts[0], 0u);
    for (std::size_t k = 1; k < cuts.size(); ++k) {
        EXPECT_EQ(sound.compare(cuts[k] + 2, 3, "-lh"), 0) << "cut " << k << " is not at a header";
        // Members of about 8 KB each: every part within two of an eighth.
        const double share = static_cast<double>(cuts[k] - cuts[k - 1]) / static_cast<double>(sound.size());
        EXPECT_NEAR(share, 1.0 / 8, 2 * 8300.0 / static_cast<double>(sound.size())) << "part " << k;
    }
    EXPECT_EQ(CutAtMembers(file.Get(), sound.size(), 1), std::vector<std::uint64_t>{0});
}

TEST_F(ReadBackInParts, SoundArchiveReadsBackCleanAndAFaultInAnyPartIsNamed) {
    EXPECT_EQ(CheckWith(sound), std::vector<std::string>{});

    const auto flipped = [&](std::initializer_list<std::size_t> offsets) {
        std::string bytes = sound;
        for (std::size_t at : offsets) bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
        return bytes;
    };
    const std::string crc = ": the data does not decode to what was packed (CRC error)";
    // Data changed in the first part and in the last one.
    EXPECT_EQ(CheckWith(flipped({DataOf(3) + 100, DataOf(396) + 8000})),
              (std::vector<std::string>{Name(3) + crc, Name(396) + crc}));

    // A header whose size cannot be: the reader stops there, and that member
    // and all after it are missing.
    std::string broken = sound;
    broken[HeaderOf(200)] = 3;
    broken[HeaderOf(200) + 1] = 0;
    const std::vector<std::string> faults = CheckWith(broken);
    const auto has = [&](const std::string& fault) {
        return std::find(faults.begin(), faults.end(), fault) != faults.end();
    };
    EXPECT_TRUE(has("byte " + std::to_string(HeaderOf(200)) + ": the archive cannot be read on from here"));
    EXPECT_TRUE(has(Name(200) + ": not in the archive"));
    EXPECT_TRUE(has(Name(kFiles - 1) + ": not in the archive"));
    EXPECT_FALSE(has(Name(199) + ": not in the archive"));

    // Stopped: nothing is read, and nothing is reported.
    abortRequested.request_stop();
    EXPECT_EQ(CheckWith(broken), std::vector<std::string>{});
    abortRequested = std::stop_source();

    // Cut short inside a member.
    const std::vector<std::string> shortened = CheckWith(sound.substr(0, DataOf(300) + 10));
    EXPECT_NE(std::find(shortened.begin(), shortened.end(), Name(kFiles - 1) + ": not in the archive"),
              shortened.end());
    EXPECT_EQ(std::find(shortened.begin(), shortened.end(), Name(299) + ": not in the archive"), shortened.end());
}

}  // namespace
}  // namespace velko
