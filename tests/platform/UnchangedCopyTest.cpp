// A file is shared with its copy in an earlier backup only while nothing that a
// copy keeps has changed since: each difference below forbids it, and the
// earlier copy keeps what it held. Run as root, so that owners are kept.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <functional>

#include "CopyProperties.h"
#include "FileCopy.h"
#include "FileSystem.h"
#include "TempFolder.h"
#include "UniqueFd.h"

namespace velko {
namespace {

// The function is given the source path and the earlier copy's path. The flag says whether the new
// copy must be the earlier copy's inode.
struct ChangeCase {
    const char* name;
    std::function<void(const std::string& source, const std::string& earlier)> change;
    bool shared;
};

// Adds four bytes. The "size" case then resets the modification time to the setup's value, so only
// the size tells the change.
void Append(const std::string& path) {
    std::ofstream(path, std::ios::app) << "more";
}

// Keeps the access time and the seconds of the modification time, changing only the nanoseconds,
// so a comparison by whole seconds would see no change.
void TouchNanoseconds(const std::string& path, long nanoseconds) {
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Only "nothing" may share. Each other case changes one property that a copy keeps, or removes or
// replaces the earlier copy.
const ChangeCase kChanges[] = {
    {"nothing", [](const std::string&, const std::string&) {}, true},
    {"size", [](const std::string& s, const std::string&) { Append(s); SetTimes(s, 0, 978'307'200); }, false},
    {"modification time by a nanosecond", [](const std::string& s, const std::string&) { TouchNanoseconds(s, 123456790); }, false},
    {"mode", [](const std::string& s, const std::string&) { chmod(s.c_str(), 0640); }, false},
    {"owner", [](const std::string& s, const std::string&) { EXPECT_EQ(lchown(s.c_str(), 1235, -1), 0); }, false},
    {"group", [](const std::string& s, const std::string&) { EXPECT_EQ(lchown(s.c_str(), -1, 2346), 0); }, false},
    {"a user xattr", [](const std::string& s, const std::string&) { SetXattr(s, "user.comment", "other"); }, false},
    {"an ACL", [](const std::string& s, const std::string&) { SetXattr(s, "system.posix_acl_access", AclNamingUser(1234, 7)); }, false},
    {"the earlier copy gone", [](const std::string&, const std::string& e) { unlink(e.c_str()); }, false},
    // A link in the copy's place is never followed, even to a copy that would match.
    {"a link in the earlier copy's place",
     [](const std::string&, const std::string& e) {
         // The earlier copy is moved and a link to it takes its name, so following the link would
         // find a file that matches in every property.
         EXPECT_EQ(rename(e.c_str(), (e + ".moved").c_str()), 0);
         EXPECT_EQ(symlink((e + ".moved").c_str(), e.c_str()), 0);
     },
     false},
};

class UnchangedCopy : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(UnchangedCopy, SharedOnlyWhileNothingKeptHasChanged) {
    if (geteuid() != 0) GTEST_SKIP() << "owners are kept by root only";
    const ChangeCase& c = GetParam();
    TempFolder temp;
    const std::string source = temp.Write("source/file", "content");
    temp.MakeFolder("earlier");
    temp.MakeFolder("new");
    // Owner is set before mode, since a chown clears setuid and setgid.
    ASSERT_EQ(lchown(source.c_str(), 1234, 2345), 0);
    ASSERT_EQ(chmod(source.c_str(), 0644), 0);
    ASSERT_TRUE(SetXattr(source, "user.comment", "見出し"));
    ASSERT_TRUE(SetXattr(source, "system.posix_acl_access", AclNamingUser(1234, 5)));
    ASSERT_TRUE(SetTimes(source, 1'000'000'000, 978'307'200));

    const UniqueFd sourceFd(OpenFolder(temp.Path() + "source"));
    const UniqueFd earlierFd(OpenFolder(temp.Path() + "earlier"));
    const UniqueFd newFd(OpenFolder(temp.Path() + "new"));
    HardLinks links;
    // Makes the earlier copy with no earlier folder given, so it is a plain copy.
    ASSERT_TRUE(CopyFileAt(sourceFd.Get(), "file", earlierFd.Get(), links).ok);
    const std::string earlier = temp.Path() + "earlier/file";
    // Recorded so that, when sharing is refused, the earlier copy can be shown unchanged.
    const std::string before = Described(earlier);

    c.change(source, earlier);
    // The extra folder lets CopyFileAt share with earlier/file when nothing differs.
    const CopyResult result = CopyFileAt(sourceFd.Get(), "file", newFd.Get(), links, earlierFd.Get());

    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.shared, c.shared);
    struct stat made {}, old {};
    ASSERT_EQ(lstat((temp.Path() + "new/file").c_str(), &made), 0);
    // Shared means the same inode. If the earlier copy is gone, lstat fails and the result is
    // false.
    const bool sameFile = lstat(earlier.c_str(), &old) == 0 && old.st_ino == made.st_ino;
    EXPECT_EQ(sameFile, c.shared);
    // Whether shared or not, the new copy matches its source.
    EXPECT_EQ(Described(temp.Path() + "new/file"), Described(source));
    // When the earlier file is gone, old stays zeroed, and in the link case it is a link. In both
    // cases S_ISREG is false and there is no earlier copy to check.
    if (!c.shared && S_ISREG(old.st_mode)) {
        EXPECT_EQ(Described(earlier), before) << "the earlier copy changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, UnchangedCopy, ::testing::ValuesIn(kChanges),
                         [](const auto& info) {
                             // Parameter names may hold only letters, digits and underscores, so
                             // every other character becomes "_". For example, "an ACL" becomes
                             // "an_ACL".
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace velko
