/*
 * Tests CopyWalk, which counts the files under a source folder and then copies that folder into a
 * target given as an open folder descriptor. It reports counts and gauge moves through the
 * observer to the fake progress view, and entries that fail through FailureLog into the RunLog.
 * The order the tests follow is CountFiles, then FileCount, then StartCopy to set the gauge
 * maximum, then CopyFolder. CopyFolder can also be called alone, and it can share files with an
 * earlier backup. A stop_source's token lets a test request an abort, even from inside an observer
 * report.
 */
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

// Members are built in declaration order, so the observer comes after the log and view, and the
// walk after the observer, the abort source and the failure log it is handed.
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
    // O_DIRECTORY makes the open fail unless target is a folder, and O_CLOEXEC keeps the
    // descriptor out of any child the process runs.
    const UniqueFd folder(open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return walk.CopyFolder(folder.Get(), source);
}

// lstat is used rather than stat so that links are examined themselves rather than their targets,
// which is what the S_ISLNK checks need. A failure is a non-fatal expectation naming the path, and
// the zeroed struct is still returned.
struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

TEST_F(CopyWalkTest, CopiesEverythingKindAsItIsWithoutFollowingLinks) {
    const std::string source = temp.MakeFolder("src");
    temp.Write("src/plain.txt", "hello");
    temp.Write("src/.hidden", "secret");
    // A 70000-byte file under non-ASCII names in a nested folder.
    temp.Write("src/表/ソ.txt", std::string(70000, 'z'));
    temp.Write("src/empty.bin", "");
    const std::string readOnly = temp.Write("src/readonly.txt", "keep");
    chmod(readOnly.c_str(), 0444);
    temp.MakeFolder("src/empty/inner");
    temp.Write("outside/big.txt", "not to be copied");
    // The link points at a folder outside the source, so its file must neither be counted nor
    // copied: the link itself is copied as a link.
    ASSERT_EQ(symlink((temp.Path() + "outside").c_str(), (source + "link-to-folder").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (source + "dangling").c_str()), 0);
    mkfifo((source + "pipe").c_str(), 0640);
    // In utimensat the first entry is the access time and the second the modification time; only
    // the second is checked after the copy.
    const timespec times[2] = {{1000000000, 0}, {1111111111, 0}};
    utimensat(AT_FDCWD, (source + "plain.txt").c_str(), times, 0);

    // The eight counted entries are plain.txt, .hidden, ソ.txt, empty.bin, readonly.txt, the two
    // links and the pipe; the folders 表, empty and empty/inner add nothing.
    EXPECT_TRUE(walk.CountFiles(source));
    EXPECT_EQ(walk.FileCount(), 8);  // folders are not counted, links and the FIFO are
    walk.StartCopy();
    // StartCopy puts the counted 8 in place of the fake view's default of 100.
    EXPECT_EQ(view.gaugeMax, 8);

    const std::string target = temp.MakeFolder("dst");
    ASSERT_TRUE(CopyInto(walk, target, source));
    EXPECT_EQ(walk.CopiedCount(), 8);

    for (const char* name : {"plain.txt", ".hidden", "表/ソ.txt", "empty.bin", "readonly.txt"})
        EXPECT_EQ(ReadFile(target + name), ReadFile(source + name)) << name;
    EXPECT_TRUE(fs::is_directory(target + "empty/inner"));
    EXPECT_TRUE(fs::is_empty(target + "empty/inner"));
    // Masking with 07777 compares only the permission and special bits, not the file-type bits.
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
    // dst/b.txt already exists, so its copy fails with EEXIST and keeps its old text. CopyFolder
    // still returns true, and the single failure is logged with a tab and the source path.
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

// Entries are copied side by side on several threads, in batches; what fails
// is still told in the order the folder lists its entries, folders among them.
TEST_F(CopyWalkTest, FailuresAreToldInTheOrderTheEntriesAreListed) {
    const std::string source = temp.MakeFolder("src");
    const std::string target = temp.MakeFolder("dst");
    // Of f0 to f119, the 18 with i divisible by 7 already exist in dst. Folders d0, d15 up to d105
    // hold 20 files each, and d0, d45 and d90 already exist in dst, so 21 failures are expected.
    for (int i = 0; i < 120; ++i) {
        const std::string name = "f" + std::to_string(i);
        temp.Write("src/" + name, "new");
        if (i % 7 == 0) temp.Write("dst/" + name, "old");
        if (i % 15 == 0) {
            for (int j = 0; j < 20; ++j) temp.Write("src/d" + std::to_string(i) + "/g" + std::to_string(j), "g");
            if (i % 45 == 0) temp.MakeFolder("dst/d" + std::to_string(i));
        }
    }
    std::vector<std::string> expected;
    // directory_iterator yields entries in the folder's own listing order, not sorted, which is
    // the order the log must keep. Folder paths end in a slash.
    for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
        const std::string name = entry.path().filename().string();
        const std::string path = source + name + (entry.is_directory() ? "/" : "");
        // Expected lines are gathered before the copy, so only entries already in dst count.
        if (fs::exists(target + name)) expected.push_back("\t" + path + " をコピーできません: File exists");
    }

    EXPECT_TRUE(CopyInto(walk, target, source));
    EXPECT_EQ(log.Lines(), expected);
    EXPECT_EQ(ReadFile(target + "f1"), "new");
    EXPECT_EQ(ReadFile(target + "d15/g19"), "g");
}

// Two names of one file are never copied side by side: in whichever folders
// they are, the copy has one file under all of them.
TEST_F(CopyWalkTest, NamesOfOneFileInManyFoldersStayOneFile) {
    const std::string source = temp.MakeFolder("src");
    const std::string first = temp.Write("src/first", "one file");
    // Each folder holds 20 fillers besides its hard link, so the 30 links land in different
    // batches.
    for (int d = 0; d < 30; ++d) {
        const std::string folder = "src/d" + std::to_string(d) + "/";
        for (int f = 0; f < 20; ++f) temp.Write(folder + "filler" + std::to_string(f), "x");
        ASSERT_EQ(link(first.c_str(), (temp.Path() + folder + "same").c_str()), 0);
    }
    const std::string target = temp.MakeFolder("dst");
    ASSERT_TRUE(CopyInto(walk, target, source));
    const ino_t copy = StatOf(target + "first").st_ino;
    for (int d = 0; d < 30; ++d) EXPECT_EQ(StatOf(target + "d" + std::to_string(d) + "/same").st_ino, copy) << d;
    // One original name plus 30 links gives 31 names on the copied inode.
    EXPECT_EQ(StatOf(target + "first").st_nlink, 31u);
}

TEST_F(CopyWalkTest, TheDestinationInsideASourceIsLeftOut) {
    const std::string source = temp.MakeFolder("home");
    temp.Write("home/doc.txt", "d");
    const std::string destination = temp.MakeFolder("home/backups");
    temp.Write("home/backups/2403/15/1200/home/doc.txt", "earlier backup");
    // The destination lies inside the source; excluding it leaves doc.txt as the only counted
    // file, though the earlier backup holds a doc.txt too.
    walk.ExcludeFolder(destination);

    EXPECT_TRUE(walk.CountFiles(source));
    EXPECT_EQ(walk.FileCount(), 1);
    // The target is itself inside the excluded folder, so copying must not descend into what it is
    // writing.
    const std::string target = temp.MakeFolder("home/backups/2403/15/1300/home");
    EXPECT_TRUE(CopyInto(walk, target, source));
    EXPECT_TRUE(fs::exists(target + "doc.txt"));
    EXPECT_FALSE(fs::exists(target + "backups"));
}

TEST_F(CopyWalkTest, GaugeMovesOnEnteringAfterEveryFourthFileAndAfterLargeFiles) {
    const std::string small = temp.MakeFolder("small");
    for (int i = 0; i < 5; ++i) temp.Write("small/f" + std::to_string(i), "x");
    // Five small files give 0 on entering and 4 after the fourth file; the fifth does not reach
    // the next step.
    EXPECT_TRUE(CopyInto(walk, temp.MakeFolder("t1"), small));
    EXPECT_EQ(view.gaugePositions, (std::vector<int>{0, 4}));

    view.gaugePositions.clear();
    // A fresh walk starts its counters at zero, and the positions are cleared by hand because
    // ShowProgress is not called.
    CopyWalk freshWalk(observer, abort.get_token(), failures);
    const std::string large = temp.MakeFolder("large");
    temp.Write("large/big", std::string(2'000'000, 'b'));
    EXPECT_TRUE(CopyInto(freshWalk, temp.MakeFolder("t2"), large));
    EXPECT_EQ(view.gaugePositions, (std::vector<int>{0, 1}));
}

// The gauge counts a file shared with the earlier backup as it counts one copied.
TEST_F(CopyWalkTest, SharedFilesMoveTheGaugeAsCopiedOnesDo) {
    const std::string source = temp.MakeFolder("src");
    for (int i = 0; i < 9; ++i) temp.Write("src/f" + std::to_string(i), "x");
    const std::string earlier = temp.MakeFolder("earlier");
    ASSERT_TRUE(CopyInto(walk, earlier, source));
    const std::vector<int> copying = view.gaugePositions;

    view.gaugePositions.clear();
    CopyWalk sharing(observer, abort.get_token(), failures);
    const UniqueFd earlierFd(open(earlier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const UniqueFd target(open(temp.MakeFolder("dst").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Passing the earlier backup's descriptor lets all nine files be shared, none copied, while
    // CopiedCount and the gauge move exactly as in the plain copy.
    ASSERT_TRUE(sharing.CopyFolder(target.Get(), source, earlierFd.Get()));
    EXPECT_EQ(sharing.Tally().shared, 9);
    EXPECT_EQ(sharing.Tally().copied, 0);
    EXPECT_EQ(sharing.CopiedCount(), 9);
    EXPECT_EQ(view.gaugePositions, copying);
}

TEST_F(CopyWalkTest, AbortStopsBeforeTheNextEntry) {
    const std::string source = temp.MakeFolder("src");
    temp.Write("src/a", "a");
    // Stop is requested before any call: both CountFiles and CopyFolder return false and dst stays
    // empty.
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
    // onReport runs inside each observer call, so the stop lands in the middle of the walk. That
    // is once the gauge has moved and the empty folder last has been made in the target.
    observer.onReport = [&] {
        if (!view.gaugePositions.empty() && fs::exists(target + "last")) abort.request_stop();
    };
    EXPECT_FALSE(CopyInto(walk, target, temp.Path() + "src/"));

    std::stop_source countAbort;
    CopyWalk countWalk(observer, countAbort.get_token(), failures);
    // The same check for counting: stop is requested at a report made while both the walk's count
    // and the view's count are zero, and CountFiles must still return false.
    observer.onReport = [&] {
        if (countWalk.FileCount() == 0 && view.fileCount == 0) countAbort.request_stop();
    };
    EXPECT_FALSE(countWalk.CountFiles(temp.Path() + "src/"));
}

TEST_F(CopyWalkTest, AFolderThatCannotBeListedCountsAsEmpty) {
    // A missing folder yields no error: the count succeeds with zero files.
    EXPECT_TRUE(walk.CountFiles(temp.Path() + "missing/"));
    EXPECT_EQ(walk.FileCount(), 0);
}

}  // namespace
}  // namespace velko
