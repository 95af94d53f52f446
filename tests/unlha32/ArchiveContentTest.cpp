// What goes into an archive comes out of it unchanged, as lhasa unpacks it.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>

#include <cstring>
#include <random>
#include <sstream>

#include "ArchiveChecks.h"

namespace unlha_test {
namespace {

using velko::TempFolder;

void SetTime(const std::string& path, time_t when) {
    const struct timeval times[2] = {{when, 0}, {when, 0}};
    lutimes(path.c_str(), times);
}

// Text-like bytes: words from a small vocabulary, so that matches of every
// length and distance occur.
std::string Words(std::size_t size, unsigned seed) {
    static const char* const kWords[] = {"backup ", "folder ", "archive\n", "int ", "return ", "{\n",
                                         "}\n", "std::string ", "バックアップ ", "0x1F ", "    ", "// "};
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < size) text += kWords[random() % std::size(kWords)];
    text.resize(size);
    return text;
}

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

std::string Repeated(const std::string& block, std::size_t size) {
    std::string data;
    while (data.size() < size) data += block;
    data.resize(size);
    return data;
}

class ArchiveContent : public ::testing::Test {
protected:
    // Packs source/<name>/ as the backup tool would, unpacks it, and compares.
    void RoundTrip(const std::string& name) {
        const std::string archive = dest.Path() + "240115_0930.lzh";
        std::string report;
        ASSERT_EQ(RunUnlha(AddCommand(archive, source.Path(), name + "/"), &report), UNLHA_OK) << report;
        ASSERT_TRUE(Unpack(archive, unpacked.Path())) << Listing(archive, dest);
        EXPECT_EQ(FirstDifference(Describe(source.Path()), Describe(unpacked.Path())), "");
        listing = Listing(archive, dest);
    }

    TempFolder source, dest, unpacked;
    std::string listing;
};

TEST_F(ArchiveContent, TreeWithJapaneseNamesEmptyFoldersTimesAndModes) {
    source.Write("文書 Docs/a.txt", "hello\n");
    source.Write("文書 Docs/表/ソフト.txt", Words(5000, 1));
    source.Write("文書 Docs/sub/deeper/.hidden", "x");
    source.Write("文書 Docs/sub/zero", "");
    chmod((source.Path() + "文書 Docs/sub/zero").c_str(), 0600);
    source.Write("文書 Docs/run.sh", "#!/bin/sh\n");
    chmod((source.Path() + "文書 Docs/run.sh").c_str(), 0755);
    source.MakeFolder("文書 Docs/empty folder");
    source.MakeFolder("文書 Docs/空/また空");
    SetTime(source.Path() + "文書 Docs/a.txt", 1700000000);
    SetTime(source.Path() + "文書 Docs/表/ソフト.txt", 946684800);

    RoundTrip("文書 Docs");
    EXPECT_NE(listing.find("-lhd-"), std::string::npos);
    EXPECT_NE(listing.find("-lh5-"), std::string::npos);
}

TEST_F(ArchiveContent, EncoderEdgeInputs) {
    const std::string block8191 = RandomBytes(8191, 2);
    const std::string block8192 = RandomBytes(8192, 3);
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"one byte", "A"},
        {"two bytes", "AA"},
        {"8191 bytes", Words(8191, 4)},
        {"8192 bytes", Words(8192, 5)},
        {"8193 bytes", Words(8193, 6)},
        // Matches exactly at the window's far end, and just beyond it.
        {"period 8191", Repeated(block8191, 40000)},
        {"period 8192", Repeated(block8192, 40000)},
        {"period 8193", Repeated(RandomBytes(8193, 7), 40000)},
        // Matches of the longest length, runs across pieces, blocks of one symbol.
        {"zeros 3 MB", std::string(3 << 20, '\0')},
        {"runs of 255 to 259", Repeated(std::string(255, 'a') + std::string(256, 'b') +
                                            std::string(257, 'c') + std::string(259, 'd'), 100000)},
        // Compression does not pay: stored, also when found out only after
        // several pieces were written.
        {"random", RandomBytes(100000, 8)},
        {"random 3 MB", RandomBytes(3 << 20, 13)},
        // After a long run without matches the search skips ahead; text that
        // follows is still found and packed.
        {"random then text", RandomBytes(60000, 14) + Words(60000, 15)},
        // Text across several pieces and many blocks.
        {"text 3 MB", Words(3 << 20, 9)},
        {"every byte value", Repeated(RandomBytes(256, 10) + Words(300, 11), 70000)},
    };
    for (const auto& c : cases) source.Write(std::string("corpus/") + c.name, c.content);

    RoundTrip("corpus");
    EXPECT_NE(listing.find("-lh0-"), std::string::npos) << "random data should be stored";
    // lhasa v: "mode uid/gid packed size ratio method crc stamp name".
    const std::size_t line = listing.rfind('\n', listing.find("corpus/random then text")) + 1;
    std::istringstream fields(listing.substr(line));
    std::string mode, owner, method;
    std::size_t packed = 0, size = 0;
    fields >> mode >> owner >> packed >> size;
    EXPECT_EQ(size, 120000u);
    EXPECT_LT(packed, 60000u + 15000u) << "the text after the random bytes was not packed";
}

TEST_F(ArchiveContent, LinksAreStoredAsLinksAndNeverFollowed) {
    source.Write("linked/a.txt", "target\n");
    source.Write("linked/outside/b.txt", "b\n");
    const std::string root = source.Path() + "linked/";
    ASSERT_EQ(symlink("a.txt", (root + "to a").c_str()), 0);
    ASSERT_EQ(symlink("outside", (root + "to folder").c_str()), 0);
    // A loop: walking it would never end.
    ASSERT_EQ(symlink(".", (root + "outside/loop").c_str()), 0);
    ASSERT_EQ(symlink("missing", (root + "dangling").c_str()), 0);

    RoundTrip("linked");
}

TEST_F(ArchiveContent, FifosAndSocketsAreLeftOutWithoutBlocking) {
    source.Write("special/a.txt", "a\n");
    // Opening the FIFO for reading would wait forever for a writer.
    ASSERT_EQ(mkfifo((source.Path() + "special/pipe").c_str(), 0644), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = source.Path() + "special/socket";
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    RoundTrip("special");
    close(sock);
    EXPECT_TRUE(fs::exists(unpacked.Path() + "special/a.txt"));
    EXPECT_FALSE(fs::exists(unpacked.Path() + "special/pipe"));
    EXPECT_FALSE(fs::exists(unpacked.Path() + "special/socket"));
}

TEST_F(ArchiveContent, OwnersGroupsAndSpecialBitsComeBackWhenRootUnpacks) {
    if (geteuid() != 0) GTEST_SKIP() << "only root gives files away and unpacks them as their owners";
    const struct {
        const char* path;  // a folder ends in "/"
        uid_t uid;
        gid_t gid;
        mode_t mode;
        uid_t unpackedUid;
        gid_t unpackedGid;
    } cases[] = {
        {"owned/", 0, 0, 0755, 0, 0},
        {"owned/user file", 1234, 2345, 0640, 1234, 2345},
        {"owned/setuid", 1234, 2345, 04750, 1234, 2345},
        {"owned/private/", 1234, 2345, 0700, 1234, 2345},
        // Ids beyond the header's 16 bits are left out, never cut short to another user's.
        {"owned/large ids", 70000, 70001, 0644, 0, 0},
    };
    for (const auto& c : cases) {
        const std::string path = source.Path() + c.path;
        if (path.back() == '/') source.MakeFolder(c.path);
        else source.Write(c.path, c.path);
        ASSERT_EQ(chown(path.c_str(), c.uid, c.gid), 0) << c.path;
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0) << c.path;
    }

    RoundTrip("owned");
    for (const auto& c : cases) {
        struct stat st {};
        ASSERT_EQ(lstat((unpacked.Path() + c.path).c_str(), &st), 0) << c.path;
        EXPECT_EQ(st.st_uid, c.unpackedUid) << c.path;
        EXPECT_EQ(st.st_gid, c.unpackedGid) << c.path;
    }
}

TEST_F(ArchiveContent, ArchiveInsideItsOwnSourceIsNotPackedIntoItself) {
    source.Write("home/a.txt", Words(100000, 12));
    const std::string archive = source.Path() + "home/240115_0930.lzh";
    ASSERT_EQ(RunUnlha(AddCommand(archive, source.Path(), "home/")), UNLHA_OK);
    // The second run finds the first archive in its source.
    std::string report;
    ASSERT_EQ(RunUnlha(AddCommand(archive, source.Path(), "home/"), &report), UNLHA_OK) << report;
    ASSERT_TRUE(Unpack(archive, unpacked.Path()));
    EXPECT_TRUE(fs::exists(unpacked.Path() + "home/a.txt"));
    EXPECT_FALSE(fs::exists(unpacked.Path() + "home/240115_0930.lzh"));
}

TEST_F(ArchiveContent, RootAsSourceStoresRelativeNames) {
    // The tool sends an empty parent and "/*" for the root folder; names in the
    // archive must not start with "/" (here the "root" is a scratch folder
    // reached as "" + its absolute path).
    source.Write("r/file.txt", "f\n");
    const std::string archive = dest.Path() + "root.lzh";
    ASSERT_EQ(RunUnlha(AddCommand(archive, "", source.Path() + "r/")), UNLHA_OK);
    ASSERT_TRUE(Unpack(archive, unpacked.Path()));
    const std::string stored = fs::relative(source.Path() + "r/file.txt", "/").string();
    EXPECT_EQ(velko::ReadFile(unpacked.Path() + stored), "f\n");
}

TEST(ArchiveLarge, HundredMegabyteFile) {
#ifndef NDEBUG
    GTEST_SKIP() << "only in optimised builds: unoptimised and sanitised code takes minutes";
#endif
    TempFolder source, dest, unpacked;
    {
        // Text with random stretches, so that neither parse nor storing is trivial.
        std::ofstream out(source.Path() + "big/file.bin", std::ios::binary);
        fs::create_directories(source.Path() + "big");
        out.open(source.Path() + "big/file.bin", std::ios::binary);
        for (unsigned i = 0; i < 100; ++i) out << Words(900 << 10, i) << RandomBytes(124 << 10, i);
    }
    const std::string archive = dest.Path() + "big.lzh";
    ASSERT_EQ(RunUnlha(AddCommand(archive, source.Path(), "big/")), UNLHA_OK);
    ASSERT_TRUE(Unpack(archive, unpacked.Path()));
    EXPECT_TRUE(velko::ReadFile(source.Path() + "big/file.bin") == velko::ReadFile(unpacked.Path() + "big/file.bin"));
}

}  // namespace
}  // namespace unlha_test
