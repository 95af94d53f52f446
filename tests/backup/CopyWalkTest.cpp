#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "CopyWalk.h"
#include "FakeWindows.h"
#include "RunLog.h"
#include "TempFolder.h"
#include "UniqueFd.h"

namespace velko {
namespace {

namespace fs = std::filesystem;

class CopyWalkTest : public ::testing::Test {
protected:
    FakeProgressView view;
    RunLog log;
    CountingObserver observer{log, view};
    std::stop_source abort;
    FailureLog failures{log};
    CopyWalk walk{observer, abort.get_token(), failures};
    TempFolder temp;
};

// Copies source into the target folder, which the walk gets open.
bool CopyInto(CopyWalk& walk, const std::string& target, const std::string& source) {
    const UniqueFd folder(open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return walk.CopyFolder(folder.Get(), source);
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

TEST_F(CopyWalkTest, CopiesEverythingKindAsItIsWithoutFollowingLinks) {
    const std::string source = temp.MakeFolder("src");
    temp.Write("src/plain.txt", "hello");
    temp.Write("src/.hidden", "secret");
    temp.Write("src/表/ソ.txt", std::string(70000, 'z'));
    temp.Write("src/empty.bin", "");
    const std::string readOnly = temp.Write("src/readonly.txt", "keep");
    chmod(readOnly.c_str(), 0444);
    temp.MakeFolder("src/empty/inner");
    temp.Write("outside/big.txt", "not to be copied");
    ASSERT_EQ(symlink((temp.Path() + "outside").c_str(), (source + "link-to-folder").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (source + "dangling").c_str()), 0);
    mkfifo((source + "pipe").c_str(), 0640);
    const timespec times[2] = {{1000000000, 0}, {1111111111, 0}};
    utimensat(AT_FDCWD, (source + "plain.txt").c_str(), times, 0);

    EXPECT_TRUE(walk.CountFiles(source));
    EXPECT_EQ(walk.FileCount(), 8);  // folders are not counted, links and the FIFO are
    walk.StartCopy();
    EXPECT_EQ(view.gaugeMax, 8);

    const std::string target = temp.MakeFolder("dst");
    ASSERT_TRUE(CopyInto(walk, target, source));
    EXPECT_EQ(walk.CopiedCount(), 8);

    for (const char* name : {"plain.txt", ".hidden", "表/ソ.txt", "empty.bin", "readonly.txt"})
        EXPECT_EQ(ReadFile(target + name), ReadFile(source + name)) << name;
    EXPECT_TRUE(fs::is_directory(target + "empty/inner"));
    EXPECT_TRUE(fs::is_empty(target + "empty/inner"));
    EXPECT_EQ(StatOf(target + "readonly.txt").st_mode & 07777, 0444u);
    EXPECT_EQ(StatOf(target + "plain.txt").st_mtim.tv_sec, 1111111111);
    EXPECT_TRUE(S_ISLNK(StatOf(target + "link-to-folder").st_mode));
    EXPECT_EQ(fs::read_symlink(target + "link-to-folder"), fs::read_symlink(source + "link-to-folder"));
    EXPECT_TRUE(S_ISLNK(StatOf(target + "dangling").st_mode));
    EXPECT_TRUE(S_ISFIFO(StatOf(target + "pipe").st_mode));
}

// One entry that cannot be copied is named with its reason, and the rest is
// still copied.
TEST_F(CopyWalkTest, AnEntryThatCannotBeCopiedIsNamedAndTheRestGoesOn) {
    const std::string source = temp.MakeFolder("src");
    for (const char* name : {"a.txt", "b.txt", "sub/c.txt"}) temp.Write("src/" + std::string(name), "new");
    const std::string target = temp.MakeFolder("dst");
    temp.Write("dst/b.txt", "old");
    EXPECT_TRUE(CopyInto(walk, target, source));
    EXPECT_EQ(ReadFile(target + "b.txt"), "old");
    EXPECT_EQ(ReadFile(target + "a.txt"), "new");
    EXPECT_EQ(ReadFile(target + "sub/c.txt"), "new");
    EXPECT_EQ(failures.Count(), 1u);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"\t" + source + "b.txt をコピーできません: File exists"});
}

TEST_F(CopyWalkTest, TheDestinationInsideASourceIsLeftOut) {
    const std::string source = temp.MakeFolder("home");
    temp.Write("home/doc.txt", "d");
    const std::string destination = temp.MakeFolder("home/backups");
    temp.Write("home/backups/2403/15/1200/home/doc.txt", "earlier backup");
    walk.ExcludeFolder(destination);

    EXPECT_TRUE(walk.CountFiles(source));
    EXPECT_EQ(walk.FileCount(), 1);
    const std::string target = temp.MakeFolder("home/backups/2403/15/1300/home");
    EXPECT_TRUE(CopyInto(walk, target, source));
    EXPECT_TRUE(fs::exists(target + "doc.txt"));
    EXPECT_FALSE(fs::exists(target + "backups"));
}

TEST_F(CopyWalkTest, GaugeMovesOnEnteringAfterEveryFourthFileAndAfterLargeFiles) {
    const std::string small = temp.MakeFolder("small");
    for (int i = 0; i < 5; ++i) temp.Write("small/f" + std::to_string(i), "x");
    EXPECT_TRUE(CopyInto(walk, temp.MakeFolder("t1"), small));
    EXPECT_EQ(view.gaugePositions, (std::vector<int>{0, 4}));

    view.gaugePositions.clear();
    CopyWalk freshWalk(observer, abort.get_token(), failures);
    const std::string large = temp.MakeFolder("large");
    temp.Write("large/big", std::string(2'000'000, 'b'));
    EXPECT_TRUE(CopyInto(freshWalk, temp.MakeFolder("t2"), large));
    EXPECT_EQ(view.gaugePositions, (std::vector<int>{0, 1}));
}

TEST_F(CopyWalkTest, AbortStopsBeforeTheNextEntry) {
    const std::string source = temp.MakeFolder("src");
    temp.Write("src/a", "a");
    abort.request_stop();
    EXPECT_FALSE(walk.CountFiles(source));
    EXPECT_FALSE(CopyInto(walk, temp.MakeFolder("dst"), source));
    EXPECT_TRUE(fs::is_empty(temp.Path() + "dst"));
}

// The request comes while the walk enters the last folder, which is empty:
// no entry follows, and still the walk must not end as if it were complete.
TEST_F(CopyWalkTest, AbortOnEnteringAnEmptyLastFolderIsNotLost) {
    const std::string source = temp.MakeFolder("src/last");
    const std::string target = temp.MakeFolder("dst");
    observer.onReport = [&] {
        if (!view.gaugePositions.empty() && fs::exists(target + "last")) abort.request_stop();
    };
    EXPECT_FALSE(CopyInto(walk, target, temp.Path() + "src/"));

    std::stop_source countAbort;
    CopyWalk countWalk(observer, countAbort.get_token(), failures);
    observer.onReport = [&] {
        if (countWalk.FileCount() == 0 && view.fileCount == 0) countAbort.request_stop();
    };
    EXPECT_FALSE(countWalk.CountFiles(temp.Path() + "src/"));
}

TEST_F(CopyWalkTest, AFolderThatCannotBeListedCountsAsEmpty) {
    EXPECT_TRUE(walk.CountFiles(temp.Path() + "missing/"));
    EXPECT_EQ(walk.FileCount(), 0);
}

}  // namespace
}  // namespace velko
