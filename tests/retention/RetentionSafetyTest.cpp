#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stop_token>
#include <cstdlib>

#include <gtest/gtest.h>

#include "BackupTree.h"

namespace velko {
namespace {

RuleSet Forced30Days() { return {std::nullopt, DaysBefore(30), {}}; }  // 240214

// A destination next to a folder "outside" that nothing may touch.
class RetentionSafety : public ::testing::Test {
protected:
    void SetUp() override {
        Build(temp_, "outside", {"keep.txt", "2401/05/0930/mine.txt", "inner/deep.txt"});
        outsideBefore_ = Tree(Outside());
    }
    std::string Destination() const { return temp_.Path() + "dest/"; }
    std::string Outside() const { return temp_.Path() + "outside/"; }
    void Link(const std::string& target, const std::string& relative) const {
        ASSERT_EQ(symlink(target.c_str(), (Destination() + relative).c_str()), 0) << relative;
    }
    void Run(const RuleSet& rules) {
        Retention(rules.ToRules(), log_, abortRequested_.get_token()).DeleteOldBackups(Destination());
    }
    void ExpectOutsideUntouched() const { EXPECT_EQ(Tree(Outside()), outsideBefore_); }

    TempFolder temp_;
    std::set<std::string> outsideBefore_;
    RecordingLog log_;
    std::stop_source abortRequested_;
};

TEST_F(RetentionSafety, LinksAreRemovedAsLinksAndNeverFollowed) {
    Build(temp_, "dest", Join({Days("2401", {5}), Days("2402", {1, 2})}));
    // Inside a month that goes whole and inside a day folder that goes.
    Link(Outside(), "2401/05/0930/to-folder");
    Link(Outside() + "keep.txt", "2401/05/0930/to-file");
    Link(Outside() + "inner", "2402/01/0930/to-inner");
    // Named like a month, like a day and like an archive of a deleted day.
    Link(Outside() + "2401", "2312");
    Link(Outside() + "2401", "2402/03");
    Link(Outside() + "keep.txt", "2402/240214_0900.lzh");
    const std::set<std::string> before = Tree(Destination());

    Run(Forced30Days());

    ExpectOutsideUntouched();
    EXPECT_EQ(log_.Sorted(), DeletedLines(Destination(), {"2401", "2402/01", "2402/02",
                                                          "2402/240214_0900.lzh"}));
    EXPECT_EQ(Tree(Destination()),
              Without(before, {"2401", "2402/01", "2402/02", "2402/240214_0900.lzh"}));
}

TEST_F(RetentionSafety, DirectCallsRefuseALinkInTheFolderPlace) {
    Build(temp_, "dest", {});
    Link(Outside(), "2401");
    Retention retention(Forced30Days().ToRules(), log_, abortRequested_.get_token());

    retention.DeleteFolderTree(Destination() + "2401/");
    EXPECT_FALSE(retention.ScanMonthFolder(Destination() + "2401/", "2401", "99", "240105_", false));

    ExpectOutsideUntouched();
    EXPECT_EQ(Tree(Destination()), std::set<std::string>{"2401@"});
    EXPECT_TRUE(log_.lines.empty());
}

// Makes one file impossible to delete: a read-only folder stops others, but
// not root, for whom only the immutable flag does.
class Undeletable {
public:
    explicit Undeletable(const std::string& file) : file_(file), folder_(file.substr(0, file.rfind('/'))) {
        if (geteuid() != 0) {
            made_ = chmod(folder_.c_str(), 0555) == 0;
        } else {
            made_ = SetImmutable(true);
        }
    }
    ~Undeletable() {
        if (!made_) return;
        if (geteuid() != 0) {
            chmod(folder_.c_str(), 0755);
        } else {
            SetImmutable(false);
        }
    }
    bool Made() const { return made_; }

private:
    bool SetImmutable(bool on) const {
        const int fd = open(file_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        close(fd);
        return done;
    }

    std::string file_;
    std::string folder_;
    bool made_ = false;
};

TEST_F(RetentionSafety, UndeletableFileKeepsItsFoldersAndTheRunGoesOn) {
    Build(temp_, "dest", Join({Days("2401", {5, 20}), Days("2402", {1, 2, 20})}));
    const std::string locked = temp_.Write("dest/2401/05/0930/in-use/locked.txt", "in use");
    Undeletable guard(locked);
    if (!guard.Made()) GTEST_SKIP() << "this file system cannot make a file undeletable";

    Run(Forced30Days());

    // The month stays with the path down to the file and is not reported deleted;
    // everything else in it went, and the later entries were still handled.
    EXPECT_EQ(log_.Sorted(),
              (std::vector<std::string>{FailedLine(Destination(), "2401"),
                                        DeletedLine(Destination(), "2402/01"),
                                        DeletedLine(Destination(), "2402/02")}));
    EXPECT_EQ(Tree(Destination()),
              (std::set<std::string>{"2401/", "2401/05/", "2401/05/0930/", "2401/05/0930/in-use/",
                                     "2401/05/0930/in-use/locked.txt", "2402/", "2402/20/", "2402/20/0930/", "2402/20/0930/report.txt"}));
}

// Copies keep their sources' modes: a backup of a read-only folder (a module
// cache, say) holds read-only folders, and its owner must still be able to
// delete it.
TEST_F(RetentionSafety, ReadOnlyFoldersOfABackupGoForTheirOwner) {
    Build(temp_, "dest", Join({Days("2401", {5}), Days("2402", {20})}));
    const std::string readOnly = temp_.MakeFolder("dest/2401/05/0930/cache/pkg");
    temp_.Write("dest/2401/05/0930/cache/pkg/mod.go", "x");
    chmod(readOnly.c_str(), 0555);
    chmod((temp_.Path() + "dest/2401/05/0930/cache").c_str(), 0500);
    const struct passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    chmod(temp_.Path().c_str(), 0755);
    ASSERT_EQ(std::system(("chown -R nobody " + Destination()).c_str()), 0);

    // As the owner, who is not root: in a child, so that this process stays root.
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(2);
        RecordingLog log;
        Retention(Forced30Days().ToRules(), log, std::stop_token()).DeleteOldBackups(Destination());
        _exit(log.lines == DeletedLines(Destination(), {"2401"}) ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Tree(Destination()), (std::set<std::string>{"2402/", "2402/20/", "2402/20/0930/", "2402/20/0930/report.txt"}));
}

TEST_F(RetentionSafety, AbortBeforeTheCallDeletesNothing) {
    Build(temp_, "dest", Join({Days("2401", {5}), Days("2402", 1, 14), {"2312/"}}));
    const std::set<std::string> before = Tree(Destination());
    abortRequested_.request_stop();

    Run(Forced30Days());

    EXPECT_TRUE(log_.lines.empty());
    EXPECT_EQ(Tree(Destination()), before);
}

// Aborts as soon as the first backup has gone.
class AbortingLog : public RecordingLog {
public:
    explicit AbortingLog(std::stop_source& abortRequested) : abortRequested_(abortRequested) {}
    void AddLine(const std::string& line) override {
        RecordingLog::AddLine(line);
        abortRequested_.request_stop();
    }

private:
    std::stop_source& abortRequested_;
};

TEST_F(RetentionSafety, AbortDuringTheRunStopsBeforeTheNextEntry) {
    Build(temp_, "dest", Join({Days("2311", {1}), Days("2312", {1}), Days("2401", {5}), Days("2402", 1, 14)}));
    const std::set<std::string> before = Tree(Destination());
    AbortingLog log(abortRequested_);

    Retention(Forced30Days().ToRules(), log, abortRequested_.get_token()).DeleteOldBackups(Destination());

    ASSERT_EQ(log.lines.size(), 1u);
    const std::string prefix = "\t" + Destination();
    const std::string suffix = " を削除しました";
    ASSERT_TRUE(log.lines[0].starts_with(prefix) && log.lines[0].ends_with(suffix)) << log.lines[0];
    const std::string gone = log.lines[0].substr(prefix.size(), log.lines[0].size() - prefix.size() - suffix.size());
    EXPECT_EQ(Tree(Destination()), Without(before, {gone}));
}

}  // namespace
}  // namespace velko
