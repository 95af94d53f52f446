/*
 * Tests WalkTree on a temporary folder through a policy that records each callback as a line. The
 * tests check name order, links visited but not followed, and left-out folders and excluded
 * entries. They also check that a stop request is seen within one entry and that the walk goes on
 * or ends after a failure as the policy decides.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ExclusionList.h"
#include "TempFolder.h"
#include "TreeWalk.h"
#include "UniqueFd.h"

namespace velko {
namespace {

// Records the walk as lines: "+dir/" entering, "-dir/" leaving, "file" for an
// entry, "!path errno" for a failure.
class RecordingPolicy final : public WalkPolicy {
public:
    // A negative stopAfter never stops the walk. Otherwise a stop is requested once the count of
    // entered folders and visited entries reaches it.
    bool StopRequested() const override { return stopAfter >= 0 && visits >= stopAfter; }
    FolderDecision EnterFolder(const WalkEntry& folder, int) override {
        ++visits;
        events.push_back("+" + std::string(folder.relative));
        // A left-out folder is still recorded as entered, but the tests show it gets no contents
        // and no leaving line.
        return folder.relative == leaveOut ? FolderDecision::LeaveOut : FolderDecision::Enter;
    }
    void LeaveFolder(const WalkEntry& folder, int) override {
        events.push_back("-" + std::string(folder.relative));
    }
    bool VisitEntry(const WalkEntry& entry) override {
        ++visits;
        // Links get an @ so a test can see they were visited as links.
        events.push_back(std::string(entry.relative) + (entry.kind == EntryKind::Link ? "@" : ""));
        if (onEntry) onEntry(entry);
        return true;
    }
    bool Failure(const std::string& path, int error) override {
        events.push_back("!" + path + " " + std::to_string(error));
        return true;
    }

    const ExclusionList* Exclusions() const override { return &exclusions; }

    std::vector<std::string> events;
    ExclusionList exclusions;
    std::function<void(const WalkEntry&)> onEntry;
    std::string leaveOut;
    int stopAfter = -1;
    int visits = 0;
};

class TreeWalkTest : public ::testing::Test {
protected:
    // The root is opened as a folder descriptor that closes when Walk returns. temp.Path() ends in
    // a slash, as the joined paths below rely on.
    WalkResult Walk(WalkOrder order = WalkOrder::ByName) {
        const UniqueFd root(open(temp.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        return WalkTree(root.Get(), temp.Path(), policy, order);
    }

    TempFolder temp;
    RecordingPolicy policy;
};

TEST_F(TreeWalkTest, VisitsEverythingInNameOrderWithoutFollowingLinks) {
    temp.Write("b/inner/deep.txt", "x");
    temp.Write("a.txt", "x");
    temp.MakeFolder("c");
    std::filesystem::create_directory_symlink(temp.Path() + "b", temp.Path() + "link");
    policy.leaveOut = "c/";

    // Files and folders share one name order, and each folder's leaving line follows its contents.
    EXPECT_EQ(Walk(), WalkResult::Complete);
    EXPECT_EQ(policy.events, (std::vector<std::string>{"a.txt", "+b/", "+b/inner/", "b/inner/deep.txt",
                                                       "-b/inner/", "-b/", "+c/", "link@"}));
}

// What the patterns match is neither visited nor entered; the rest is, names
// and relative paths taken below the walk's root, full paths from "/".
TEST_F(TreeWalkTest, LeavesOutWhatThePatternsMatch) {
    for (const char* file : {"a.o", "a.txt", "cache", "sub/cache/x", "sub/b.o", "sub/keep", "top/x", "sub/top/x"})
        temp.Write(file, "x");
    // "/top/x" is taken from the file system root, so neither top/x is left out. "cache/" leaves
    // out the folder sub/cache but not the file cache, and the blank row is skipped.
    const std::string rows[] = {"*.o", "cache/", "/top/x", "", PatternForPath(temp.Path() + "sub/keep", false)};
    policy.exclusions = ExclusionList(rows);
    EXPECT_EQ(Walk(), WalkResult::Complete);
    EXPECT_EQ(policy.events, (std::vector<std::string>{"a.txt", "cache", "+sub/", "+sub/top/", "sub/top/x",
                                                       "-sub/top/", "-sub/", "+top/", "top/x", "-top/"}));
}

// However large the tree, a stop request is seen at the next entry or folder:
// nothing is visited after it.
TEST_F(TreeWalkTest, AStopIsSeenWithinOneEntry) {
    for (int folder = 0; folder < 10; ++folder)
        for (int file = 0; file < 50; ++file)
            temp.Write("f" + std::to_string(folder) + "/" + std::to_string(file), "");
    for (const WalkOrder order : {WalkOrder::AsListed, WalkOrder::ByName}) {
        // Each folder costs 51 visits, its own plus 50 files, and its leaving line comes before
        // the next visit. Stopping after n visits therefore leaves n/51 folders reported as left:
        // 52 gives one and 300 gives five.
        for (const int stopAfter : {1, 2, 51, 52, 300}) {
            policy = RecordingPolicy();
            policy.stopAfter = stopAfter;
            EXPECT_EQ(Walk(order), WalkResult::Stopped);
            EXPECT_EQ(policy.visits, stopAfter);
            // A folder the walk stopped in is never reported as left.
            EXPECT_EQ(std::count_if(policy.events.begin(), policy.events.end(),
                                    [](const std::string& e) { return e[0] == '-'; }),
                      stopAfter / 51);
        }
    }
}

TEST_F(TreeWalkTest, AFolderThatCannotBeOpenedIsReportedWithItsPathAndReason) {
    temp.Write("a.txt", "x");
    temp.Write("b/gone.txt", "x");
    temp.Write("c.txt", "x");
    // The folder disappears between the listing and its turn.
    policy.onEntry = [&](const WalkEntry& entry) {
        // Deleting b on the first visit makes the later opening of b fail with ENOENT.
        if (entry.relative == "a.txt") std::filesystem::remove_all(temp.Path() + "b");
    };

    EXPECT_EQ(Walk(), WalkResult::Complete);
    // The failure carries b's full path with its trailing slash. b gets no entering line, and the
    // walk goes on to c.txt.
    EXPECT_EQ(policy.events, (std::vector<std::string>{"a.txt", "!" + temp.Path() + "b/ " + std::to_string(ENOENT),
                                                       "c.txt"}));
}

TEST_F(TreeWalkTest, AFailureThePolicyRefusesEndsTheWalk) {
    class Refusing final : public WalkPolicy {
        FolderDecision EnterFolder(const WalkEntry&, int) override { return FolderDecision::Enter; }
        bool VisitEntry(const WalkEntry&) override { return true; }
        bool Failure(const std::string&, int) override { return false; }
    } refusing;
    // A descriptor of -1 cannot be walked, and because the policy refuses the failure the result
    // is Failed.
    EXPECT_EQ(WalkTree(-1, temp.Path(), refusing), WalkResult::Failed);
}

}  // namespace
}  // namespace velko
