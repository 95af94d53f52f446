// An existing archive is extended, members of the same name are replaced, and
// a failure at any point leaves the previous archive as it was.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "ArchiveChecks.h"
#include "StoredArchive.h"

namespace unlha_test {
namespace {

using velko::ReadFile;
using velko::TempFolder;

class ArchiveUpdate : public ::testing::Test {
protected:
    std::string Add(const std::string& parent, const std::string& name) {
        std::string report;
        EXPECT_EQ(RunUnlha(AddCommand(archive, parent, name), &report), UNLHA_OK) << report;
        return report;
    }
    std::vector<std::string> Keys() {
        std::vector<std::string> keys;
        const unlha::StoredArchive stored(archive);
        for (const auto& member : stored.Members()) keys.push_back(member.key);
        return keys;
    }

    TempFolder a, b, dest, unpacked;
    const std::string archive = dest.Path() + "240115_0930.lzh";
};

TEST_F(ArchiveUpdate, SecondSourceIsAddedAfterTheFirst) {
    a.Write("Docs/one.txt", "one\n");
    b.Write("Mail/two.txt", "two\n");
    Add(a.Path(), "Docs/");
    Add(b.Path(), "Mail/");
    EXPECT_EQ(Keys(), (std::vector<std::string>{"Docs", "Docs/one.txt", "Mail", "Mail/two.txt"}));
    ASSERT_TRUE(Unpack(archive, unpacked.Path()));
    EXPECT_EQ(ReadFile(unpacked.Path() + "Docs/one.txt"), "one\n");
    EXPECT_EQ(ReadFile(unpacked.Path() + "Mail/two.txt"), "two\n");
}

TEST_F(ArchiveUpdate, MemberOfTheSameNameIsReplacedOthersKept) {
    // Two sources with the same last folder name, as two runs in one minute would.
    a.Write("Docs/same.txt", "old\n");
    a.Write("Docs/only-a.txt", "a\n");
    // A name that makes its header 256 bytes long: padded, and read back.
    a.Write("Docs/" + std::string(207, 'p'), "padded\n");
    b.Write("Docs/same.txt", "new and longer\n");
    b.Write("Docs/only-b.txt", "b\n");
    Add(a.Path(), "Docs/");
    const std::string report = Add(b.Path(), "Docs/");
    EXPECT_NE(report.find("2 replaced"), std::string::npos) << report;  // Docs/ and Docs/same.txt

    const std::vector<std::string> keys = Keys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "Docs/same.txt"), 1);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "Docs"), 1);
    ASSERT_TRUE(Unpack(archive, unpacked.Path()));
    EXPECT_EQ(ReadFile(unpacked.Path() + "Docs/same.txt"), "new and longer\n");
    EXPECT_EQ(ReadFile(unpacked.Path() + "Docs/only-a.txt"), "a\n");
    EXPECT_EQ(ReadFile(unpacked.Path() + "Docs/only-b.txt"), "b\n");
    EXPECT_EQ(ReadFile(unpacked.Path() + "Docs/" + std::string(207, 'p')), "padded\n");
}

// A failure of each kind, after a first source was packed: the result says
// so, the archive is byte for byte the previous one, nothing is left beside it.
TEST_F(ArchiveUpdate, FailureLeavesThePreviousArchive) {
    a.Write("Docs/one.txt", "one\n");
    Add(a.Path(), "Docs/");
    const std::string previous = ReadFile(archive);

    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string parent, name;
        int32_t expected;
    };
    const Case cases[] = {
        {"missing source", [] {}, b.Path(), "Gone/", UNLHA_ERROR_SOURCE_MISSING},
        {"name part leading out of the parent", [] {}, b.Path(), "Docs/../../", UNLHA_ERROR_FILE_PATTERN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        std::string report;
        EXPECT_EQ(RunUnlha(AddCommand(archive, c.parent, c.name), &report), c.expected) << report;
        EXPECT_TRUE(ReadFile(archive) == previous);
        EXPECT_TRUE(Leftovers(dest.Path(), "240115_0930.lzh").empty());
    }
}

TEST_F(ArchiveUpdate, BrokenArchiveIsNeitherExtendedNorReplaced) {
    a.Write("Docs/one.txt", "one\n");
    const std::string garbage(1000, '\x7F');
    std::ofstream(archive, std::ios::binary) << garbage;
    EXPECT_EQ(RunUnlha(AddCommand(archive, a.Path(), "Docs/")), UNLHA_ERROR_BAD_ARCHIVE);
    EXPECT_EQ(ReadFile(archive), garbage);
}

// An archive is never adopted: one that others may write to, or a link, is
// left as it is; a new one, and its replacement, is its writer's alone
// whatever the umask.
TEST_F(ArchiveUpdate, OnlyAPrivateArchiveOfOursIsExtendedAndEveryArchiveIsPrivate) {
    a.Write("Docs/one.txt", "one\n");
    const mode_t oldMask = umask(0);
    Add(a.Path(), "Docs/");
    struct stat st {};
    ASSERT_EQ(stat(archive.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    const std::string sound = ReadFile(archive);

    chmod(archive.c_str(), 0660);
    EXPECT_EQ(RunUnlha(AddCommand(archive, a.Path(), "Docs/")), UNLHA_ERROR_CANNOT_WRITE);
    ASSERT_EQ(stat(archive.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u);

    const std::string elsewhere = dest.Path() + "elsewhere.lzh";
    std::rename(archive.c_str(), elsewhere.c_str());
    ASSERT_EQ(symlink(elsewhere.c_str(), archive.c_str()), 0);
    EXPECT_EQ(RunUnlha(AddCommand(archive, a.Path(), "Docs/")), UNLHA_ERROR_CANNOT_WRITE);
    umask(oldMask);
    EXPECT_EQ(ReadFile(elsewhere), sound);
}

// Runs fn in a child process and returns its exit status.
template <typename Fn>
int InChild(Fn fn) {
    const pid_t pid = fork();
    if (pid == 0) _exit(fn());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Text(std::size_t size) {
    std::string text;
    for (unsigned i = 0; text.size() < size; ++i) text += "line " + std::to_string(i * 7919 % 10007) + " of the text\n";
    return text;
}

TEST_F(ArchiveUpdate, WriteFailureLeavesThePreviousArchive) {
    a.Write("Docs/one.txt", "one\n");
    Add(a.Path(), "Docs/");
    const std::string previous = ReadFile(archive);
    b.Write("Big/data.txt", Text(4 << 20));
    // The file size limit makes every write beyond 64 KB fail, as a full disk would.
    const int status = InChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {64 << 10, 64 << 10};
        setrlimit(RLIMIT_FSIZE, &limit);
        return RunUnlha(AddCommand(archive, b.Path(), "Big/")) == UNLHA_ERROR_CANNOT_WRITE ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(ReadFile(archive) == previous);
    EXPECT_TRUE(Leftovers(dest.Path(), "240115_0930.lzh").empty());
}

TEST_F(ArchiveUpdate, KillAtAnyMomentLeavesAWholeArchive) {
    a.Write("Docs/one.txt", "one\n");
    Add(a.Path(), "Docs/");
    const std::string previous = ReadFile(archive);
    for (int i = 0; i < 40; ++i) b.Write("Big/part" + std::to_string(i) + ".txt", Text(256 << 10));

    for (const int delayMs : {0, 2, 5, 10, 20, 40, 80}) {
        const pid_t pid = fork();
        if (pid == 0) _exit(RunUnlha(AddCommand(archive, b.Path(), "Big/")) == UNLHA_OK ? 0 : 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        SCOPED_TRACE("killed after " + std::to_string(delayMs) + " ms");
        // Either the run was still going (the previous archive is there) or it had
        // finished (the archive holds both sources, whole).
        if (ReadFile(archive) != previous) {
            fs::remove_all(unpacked.Path() + "Big");
            ASSERT_TRUE(Unpack(archive, unpacked.Path()));
            EXPECT_TRUE(ReadFile(unpacked.Path() + "Big/part39.txt") == ReadFile(b.Path() + "Big/part39.txt"));
            return;
        }
    }
}

TEST_F(ArchiveUpdate, CommandsOnOneArchiveAtOnceKeepEachOthersMembers) {
    // A scheduled run and one started by hand, in the same minute.
    for (int i = 0; i < 8; ++i) a.Write("Docs/a" + std::to_string(i) + ".txt", Text(128 << 10));
    for (int i = 0; i < 8; ++i) b.Write("Mail/b" + std::to_string(i) + ".txt", Text(128 << 10));
    for (int round = 0; round < 3; ++round) {
        fs::remove(archive);
        pid_t children[2];
        for (int c = 0; c < 2; ++c) {
            children[c] = fork();
            if (children[c] == 0) {
                const bool ok = RunUnlha(c ? AddCommand(archive, b.Path(), "Mail/")
                                           : AddCommand(archive, a.Path(), "Docs/")) == UNLHA_OK;
                _exit(ok ? 0 : 1);
            }
        }
        for (const pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_EQ(Keys().size(), 18u) << "round " << round;
    }
}

TEST(EntryPoints, VersionBackgroundModeAndReportBuffer) {
    EXPECT_EQ(UnlhaGetVersion(), 117);
    EXPECT_EQ(UnlhaSetBackGroundMode(0), 1);
    EXPECT_EQ(UnlhaSetBackGroundMode(1), 1);

    // The report fills at most the given size, zero included; nothing beyond.
    // A line that does not fit whole is left out.
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(Unlha(0, "x", buffer, 16), UNLHA_ERROR_UNKNOWN_COMMAND);
    EXPECT_EQ(std::string(buffer), "");
    EXPECT_EQ(std::string(buffer + 16, 16), std::string(16, '#'));
    EXPECT_EQ(Unlha(0, "x", buffer, 32), UNLHA_ERROR_UNKNOWN_COMMAND);
    EXPECT_EQ(std::string(buffer), "x\tunknown command\n");
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(Unlha(0, "x", buffer, 0), UNLHA_ERROR_UNKNOWN_COMMAND);
    EXPECT_EQ(std::string(buffer, 32), std::string(32, '#'));
    EXPECT_EQ(Unlha(0, nullptr, nullptr, 0), UNLHA_ERROR_COMMAND_LINE);
}

}  // namespace
}  // namespace unlha_test
