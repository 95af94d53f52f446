// Archive mode of the job with the real archiver and with a stand-in: what the
// archiver leaves out is logged while the rest is packed, the destination is
// never packed, and an archive that does not read back fails the run.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "ArchiverBinding.h"
#include "DateTime.h"
#include "ExclusionPattern.h"
#include "FakeUnlha.h"
#include "FailureLog.h"
#include "LogSink.h"
#include "PackSources.h"
#include "TempFolder.h"
#include "UniqueFd.h"

namespace velko {
namespace {

namespace fs = std::filesystem;

class RecordingLog : public LogSink {
public:
    void AddLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

// lhasa's listing of the archive: the outside view of what it holds.
std::string Listing(const std::string& archive) {
    std::string text;
    FILE* pipe = popen(("lhasa l '" + archive + "'").c_str(), "r");
    if (!pipe) return text;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
    return text;
}

class PackSourcesRun : public ::testing::Test {
protected:
    bool Pack(ArchiverBinding& archiver) {
        FailureLog failures(log);
        return PackSources(plan, targetFd.Get(), target, moment, archiver, std::stop_token(), failures);
    }
    void SetSources(std::initializer_list<std::string> sources) {
        std::size_t i = 0;
        for (const std::string& source : sources) plan.settings.Sources[i++] = source;
    }

    TempFolder scratch;
    JobPlan plan;
    RecordingLog log;
    const DateTime moment = EncodeDateTime(2024, 1, 15, 9, 30, 0);
    std::string target;  // the day folder, below the destination
    UniqueFd targetFd;
    std::string archive;
    std::string commandArchive;  // the archive as the archiver is told of it

    void SetDestination(const std::string& destination) {
        plan.settings.Destination = destination;
        target = destination + "2401/15/";
        fs::create_directories(target);
        targetFd = UniqueFd(open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        archive = target + "240115_0930.lzh";
        commandArchive = "/proc/self/fd/" + std::to_string(targetFd.Get()) + "/240115_0930.lzh";
    }
};

TEST_F(PackSourcesRun, LeftOutEntriesAreLoggedTheRestPackedTheDestinationNever) {
    // The destination lies inside the first source.
    scratch.Write("home/a.txt", "a\n");
    scratch.Write("home/文書/b.txt", "b\n");
    scratch.Write("home/up\xFF..\xFF" "escaped/x.txt", "x\n");
    // Kinds the read-back must expect as the archiver stores them: a link as a
    // link, a FIFO not at all.
    fs::create_symlink("a.txt", scratch.Path() + "home/link");
    ASSERT_EQ(mkfifo((scratch.Path() + "home/pipe").c_str(), 0600), 0);
    scratch.Write("mail/m.txt", "m\n");
    SetDestination(scratch.Path() + "home/Backup/");
    scratch.Write("home/Backup/2401/14/240114_0930.lzh", "an earlier archive");
    SetSources({scratch.Path() + "home", scratch.Path() + "mail/"});

    ArchiverBinding archiver;
    EXPECT_FALSE(Pack(archiver));
    EXPECT_EQ(log.lines, std::vector<std::string>{"\t" + scratch.Path() + "home/up\xFF..\xFF" "escaped/ をアーカイブできません: "
                                                  "the name holds the byte 0xFF, which an archive member name cannot hold"});
    const std::string listing = Listing(archive);
    EXPECT_NE(listing.find("home/a.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("home/link"), std::string::npos) << listing;
    EXPECT_NE(listing.find("mail/m.txt"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("Backup"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("escaped"), std::string::npos) << listing;

    // Without the faulty entry the same run succeeds, adding to the archive of the minute.
    fs::remove_all(scratch.Path() + "home/up\xFF..\xFF" "escaped");
    log.lines.clear();
    EXPECT_TRUE(Pack(archiver));
    EXPECT_EQ(log.lines, std::vector<std::string>{});
}

// The destination itself (here through a link) and a folder inside one of its
// month folders hold backups and are not packed; a folder beside them on the
// backup disk is saved like any other.
TEST_F(PackSourcesRun, ASourceAmongTheBackupsIsNotPackedOneBesideThemIs) {
    SetDestination(scratch.Path() + "dest/");
    scratch.Write("dest/Photos/p.jpg", "p\n");
    scratch.Write("dest/2403/15/kept.txt", "k\n");
    scratch.Write("data/d.txt", "d\n");
    fs::create_directory_symlink(scratch.Path() + "dest", scratch.Path() + "link");
    SetSources({scratch.Path() + "dest/2403/15/", scratch.Path() + "link", scratch.Path() + "data",
                scratch.Path() + "dest/Photos"});

    ArchiverBinding archiver;
    EXPECT_FALSE(Pack(archiver));
    const std::string reason = " をアーカイブできません: it lies in the destination, which holds the backups";
    EXPECT_EQ(log.lines, (std::vector<std::string>{"\t" + scratch.Path() + "dest/2403/15/" + reason,
                                                   "\t" + scratch.Path() + "link/" + reason}));
    const std::string listing = Listing(archive);
    EXPECT_NE(listing.find("data/d.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Photos/p.jpg"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("kept.txt"), std::string::npos) << listing;
}

// A source gone since the check is named and the others are still packed; no
// source at all is a run that packs nothing and is done.
TEST_F(PackSourcesRun, AMissingSourceIsNamedAndNoSourceIsNoFailure) {
    SetDestination(scratch.Path() + "dest/");
    ArchiverBinding archiver;
    EXPECT_TRUE(Pack(archiver));
    EXPECT_FALSE(fs::exists(archive));

    scratch.Write("data/d.txt", "d\n");
    SetSources({scratch.Path() + "gone", scratch.Path() + "data"});
    EXPECT_FALSE(Pack(archiver));
    EXPECT_EQ(log.lines, std::vector<std::string>{"\t" + scratch.Path() + "gone/ をアーカイブできません: no such folder"});
    EXPECT_NE(Listing(archive).find("data/d.txt"), std::string::npos);
}

// The patterns reach the archiver, and the read-back expects what they
// leave out to be missing: the run succeeds.
TEST_F(PackSourcesRun, ExcludedEntriesAreNeitherPackedNorExpected) {
    for (const char* file : {"home/a.txt", "home/a.o", "home/sub/b.o", "home/sub/cache/c.txt", "home/cache",
                             "home/build/x.txt", "home/sub/y.txt", "home/[x] *.txt"})
        scratch.Write(file, "x\n");
    SetDestination(scratch.Path() + "dest/");
    SetSources({scratch.Path() + "home/"});
    plan.settings.Exclusions = {"*.o", "", "cache/", "build/", "  ",
                                PatternForPath(scratch.Path() + "home/sub/y.txt", false)};

    ArchiverBinding archiver;
    EXPECT_TRUE(Pack(archiver));
    EXPECT_EQ(log.lines, std::vector<std::string>{});
    const std::string listing = Listing(archive);
    for (const char* kept : {"home/a.txt", "home/cache", "home/[x] *.txt"})
        EXPECT_NE(listing.find(kept), std::string::npos) << kept << listing;
    for (const char* left : {".o", "c.txt", "x.txt", "y.txt"})
        EXPECT_EQ(listing.find(left), std::string::npos) << left << listing;
}

class StandInArchiver : public PackSourcesRun {
protected:
    StandInArchiver() {
        void* module = dlopen(FAKE_UNLHA_PATH, RTLD_NOW | RTLD_NOLOAD);
        fake = reinterpret_cast<FakeUnlhaState* (*)()>(dlsym(module, "FakeUnlha"))();
        dlclose(module);
        Reset();
        SetDestination(scratch.Path() + "dest/");
        SetSources({scratch.Path() + "src/Docs"});
    }
    ~StandInArchiver() override { Reset(); }
    void Reset() {
        fake->result = 0;
        fake->output.clear();
        fake->writePath.clear();
        fake->writeBytes.clear();
    }

    ArchiverBinding binding{FAKE_UNLHA_PATH};
    FakeUnlhaState* fake = nullptr;
};

TEST_F(StandInArchiver, ArchiveThatDoesNotReadBackFailsTheRun) {
    // A sound archive made by the real archiver, then one byte of the last
    // member's data changed, as a faulty encoder or disk would.
    scratch.Write("src/Docs/a.txt", "alpha\n");
    // Bytes that do not compress: stored as they are, each one counts.
    std::string noise(5000, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    scratch.Write("src/Docs/z.txt", noise);
    const std::string made = scratch.Path() + "made.lzh";
    std::string output;
    ArchiverBinding real;
    ASSERT_EQ(real.Unlha(0, "a \"" + made + "\" \"" + scratch.Path() + "src/\" \"Docs/*\"", output, 1000), 0) << output;
    std::string bytes = ReadFile(made);
    bytes[bytes.size() - 100] ^= 0x01;  // the last byte is the end mark
    fake->writePath = archive;
    fake->writeBytes = bytes;
    // And a file the stand-in's archive lacks.
    scratch.Write("src/Docs/late.txt", "late\n");

    EXPECT_FALSE(Pack(binding));
    EXPECT_EQ(fake->commandLine, "a -x1 -r2 -e\"" + scratch.Path() + "dest/\" \"" + commandArchive + "\" \"" +
                                     scratch.Path() + "src/\" \"Docs/*\"");
    EXPECT_EQ(fake->outputSize, 64u * 1024);
    const std::string prefix = "\t" + archive + " を読み戻せません: ";
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             prefix + "Docs/z.txt: the data does not decode to what was packed (CRC error)",
                             prefix + "Docs/late.txt: not in the archive"}));
}

TEST_F(StandInArchiver, FailureOfTheArchiveAsAWholeEndsTheRunWithItsReason) {
    scratch.Write("src/Docs/a.txt", "a\n");
    SetSources({scratch.Path() + "src/Docs", scratch.Path() + "src/Docs"});
    const struct {
        std::int32_t result;
        std::string report;
        std::string line;
    } cases[] = {
        {0x8009, commandArchive + "\tNo space left on device\n", archive + " をアーカイブできません: No space left on device"},
        {0x8008, "", archive + " をアーカイブできません: the archiver failed with code 0x8008"},
        {0x8001, "no tab here\n", archive + " をアーカイブできません: no tab here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        log.lines.clear();
        fake->result = c.result;
        fake->output = c.report + std::string(1, '\0');
        fake->commandLine.clear();
        EXPECT_FALSE(Pack(binding));
        // One line, and no second command nor read-back after it.
        EXPECT_EQ(log.lines, std::vector<std::string>{"\t" + c.line});
    }
}

// An archive at the run's name that is not the runner's own, or that others
// may write to, is never extended: the run fails and leaves it as it is.
TEST_F(StandInArchiver, AnArchiveThatOthersOwnOrMayWriteIsLeftAsItIs) {
    scratch.Write("src/Docs/a.txt", "a\n");
    scratch.Write("elsewhere", "not ours");
    const struct {
        const char* name;
        std::function<void()> plant;
        bool needsRoot;
        const char* reason;
    } cases[] = {
        {"link", [&] { fs::create_symlink(scratch.Path() + "elsewhere", archive); }, false, "シンボリックリンクです"},
        {"FIFO", [&] { mkfifo(archive.c_str(), 0600); }, false, "通常のファイルではありません"},
        {"writable by the group", [&] { scratch.Write("dest/2401/15/240115_0930.lzh", "x");
                                        chmod(archive.c_str(), 0620); }, false, "他のユーザーも書き込めるファイルです"},
        {"another user's", [&] { scratch.Write("dest/2401/15/240115_0930.lzh", "x");
                                 chmod(archive.c_str(), 0600);
                                 ASSERT_EQ(chown(archive.c_str(), 65534, 65534), 0); }, true, "他のユーザーのファイルです"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && geteuid() != 0) continue;
        fs::remove(archive);
        c.plant();
        struct stat before {};
        ASSERT_EQ(lstat(archive.c_str(), &before), 0);
        log.lines.clear();
        fake->commandLine.clear();
        EXPECT_FALSE(Pack(binding));
        EXPECT_EQ(log.lines, std::vector<std::string>{"\t" + archive + " に書き込めません: " + c.reason});
        EXPECT_EQ(fake->commandLine, "");
        struct stat after {};
        ASSERT_EQ(lstat(archive.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
    }
    EXPECT_EQ(ReadFile(scratch.Path() + "elsewhere"), "not ours");
}

}  // namespace
}  // namespace velko
