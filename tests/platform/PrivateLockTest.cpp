// Locks in the runner's private runtime folder: taken once at a time, waited
// for only as long as asked, and never in a folder that is not the user's own.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "PrivateLock.h"
#include "TempFolder.h"

namespace velko {
namespace {

namespace fs = std::filesystem;

class PrivateLockTest : public ::testing::Test {
protected:
    PrivateLockTest() {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
        runtime_ = temp_.MakeFolder("runtime");
        fs::permissions(runtime_, fs::perms(0700));
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    ~PrivateLockTest() override {
        if (saved_) setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else unsetenv("XDG_RUNTIME_DIR");
    }

    TempFolder temp_;
    std::string runtime_;
    std::optional<std::string> saved_;
};

TEST_F(PrivateLockTest, HeldLockIsWaitedForOnlyAsLongAsAsked) {
    UniqueFd first = TakePrivateLock("a.lock", std::chrono::milliseconds(0));
    ASSERT_GE(first.Get(), 0);
    struct stat st {};
    ASSERT_EQ(stat((runtime_ + "velkobackup/a.lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(stat((runtime_ + "velkobackup").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    const UniqueFd second = TakePrivateLock("a.lock", std::chrono::milliseconds(100));
    EXPECT_LT(second.Get(), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_GE(TakePrivateLock("b.lock", std::chrono::milliseconds(0)).Get(), 0);
    first.Close();
    EXPECT_GE(TakePrivateLock("a.lock", std::chrono::milliseconds(0)).Get(), 0);
}

// A folder in the lock folder's place that others may enter, or a link, is
// never used: the lock goes to the next private folder instead.
TEST_F(PrivateLockTest, ALockFolderOthersMayEnterOrALinkIsNotUsed) {
    fs::create_directory(runtime_ + "velkobackup");
    fs::permissions(runtime_ + "velkobackup", fs::perms(0755));
    const UniqueFd open = OpenPrivateRuntimeFolder();
    if (open.Get() >= 0) {
        struct stat st {};
        ASSERT_EQ(fstat(open.Get(), &st), 0);
        struct stat planted {};
        ASSERT_EQ(stat((runtime_ + "velkobackup").c_str(), &planted), 0);
        EXPECT_NE(st.st_ino, planted.st_ino);
    }
    fs::remove(runtime_ + "velkobackup");
    const std::string elsewhere = temp_.MakeFolder("elsewhere");
    fs::permissions(elsewhere, fs::perms(0700));
    fs::create_directory_symlink(elsewhere, runtime_ + "velkobackup");
    EXPECT_GE(TakePrivateLock("c.lock", std::chrono::milliseconds(0)).Get(), 0);
    EXPECT_FALSE(fs::exists(elsewhere + "c.lock"));
}

}  // namespace
}  // namespace velko
