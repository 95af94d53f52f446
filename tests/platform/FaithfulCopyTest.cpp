// Copies keep what `cp -a` keeps, and never more rights than their source:
// run as root (owners kept) and as nobody (owners cannot be kept).

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/wait.h>

#include <functional>

#include "CopyProperties.h"
#include "FileCopy.h"
#include "FileSystem.h"
#include "FolderCopy.h"
#include "TempFolder.h"
#include "UniqueFd.h"

namespace velko {
namespace {

// The ids the child in CopyAll drops to when asNobody is set, and the owner and group that
// WithoutOwner expects on every copy made there.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

enum class Kind { File, Folder, Link, Fifo };

// One row of kEntries. Make builds it and Copy copies it with the call its kind needs. Its index
// in kEntries is also its bit in the exit status of CopyAll's child.
struct EntryCase {
    const char* name;
    Kind kind;
    mode_t mode;
    bool withAttributes;  // a user xattr and an ACL (for a folder a default ACL too)
};

// WEXITSTATUS keeps only the low eight bits, so the failure mask can name at most eight rows. With
// these seven rows, a failure of every entry sets bits 1 to 64.
const EntryCase kEntries[] = {
    {"plain file", Kind::File, 0644, false},
    {"setuid file", Kind::File, 04755, false},
    {"setgid file", Kind::File, 02755, false},
    {"file with xattr and ACL", Kind::File, 0644, true},
    {"setgid folder with xattr and ACLs", Kind::Folder, 02775, true},
    {"symbolic link", Kind::Link, 0777, false},
    {"FIFO with ACL", Kind::Fifo, 0640, true},
};

// Creates the entry owner-only first and gives it its final owner and mode afterwards. A symbolic
// link points at "elsewhere", which never exists.
void Make(const std::string& path, const EntryCase& entry) {
    switch (entry.kind) {
        case Kind::File: {
            const UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600));
            ASSERT_EQ(write(fd.Get(), "data", 4), 4);
            break;
        }
        case Kind::Folder: ASSERT_EQ(mkdir(path.c_str(), 0700), 0); break;
        case Kind::Link: ASSERT_EQ(symlink("elsewhere", path.c_str()), 0); break;
        case Kind::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
    }
    // The owner is set before chmod because a chown on Linux clears setuid and setgid even for
    // root. Doing it the other way round would leave "setuid file" at 0755. lchown changes the
    // link itself and does not follow it.
    ASSERT_EQ(lchown(path.c_str(), 1234, 2345), 0);
    // A link's mode cannot be set, and chmod would follow it to the missing target and fail. The
    // 0777 in its row is simply what a link reports.
    if (entry.kind != Kind::Link) {
        ASSERT_EQ(chmod(path.c_str(), entry.mode), 0);
    }
    if (entry.withAttributes) {
        // User xattrs are for files and folders only.
        if (entry.kind != Kind::Fifo) {
            ASSERT_TRUE(SetXattr(path, "user.comment", "見出し"));
        }
        // The FIFO also takes this access ACL, which is why its row has withAttributes set
        // although the FIFO gets no user xattr.
        ASSERT_TRUE(SetXattr(path, "system.posix_acl_access", AclNamingUser(1234, 5)));
        if (entry.kind == Kind::Folder) {
            ASSERT_TRUE(SetXattr(path, "system.posix_acl_default", AclNamingUser(4321, 7)));
        }
    }
    // Set last, after the write that moves the modification time. Changing xattrs and ACLs leaves
    // the modification time as it is.
    ASSERT_TRUE(SetTimes(path, 1'000'000'000, 978'307'200));  // modified on 1 January 2001
}

// Returns only whether the copy call succeeded. A folder is copied in two steps:
// CreateFolderCopyAt in the copy, then FinishFolderCopy given the source folder. If the folder
// could not be created, FinishFolderCopy is never called.
bool Copy(int sourceFd, int copyFd, const EntryCase& entry, HardLinks& links) {
    switch (entry.kind) {
        case Kind::File: return CopyFileAt(sourceFd, entry.name, copyFd, links).ok;
        case Kind::Link: return CopyLinkAt(sourceFd, entry.name, copyFd).ok;
        case Kind::Fifo: return CopySpecialAt(sourceFd, entry.name, copyFd).ok;
        case Kind::Folder: {
            const UniqueFd folder = CreateFolderCopyAt(copyFd, entry.name);
            const UniqueFd source(OpenFolderAt(sourceFd, entry.name));
            return folder.Get() >= 0 && FinishFolderCopy(source.Get(), folder.Get());
        }
    }
    // Reached only by a Kind value outside the enum.
    return false;
}

// The copy's properties when its owner could not be kept.
std::string WithoutOwner(const std::string& path) {
    // Starts from the source's own properties so that mode bits, times, xattrs and ACLs are still
    // expected to match. For example, 04755 becomes 0755 and 02775 becomes 0775.
    Properties p = PropertiesOf(path);
    p.uid = kNobody;
    p.gid = kNogroup;
    p.mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    return Render(p);
}

class FaithfulCopy : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "only root gives test files other owners";
        // Lets the child running as kNobody reach source and copy below the temporary folder. The
        // result is not checked.
        chmod(temp.Path().c_str(), 0755);
        source = temp.MakeFolder("source");
        copy = temp.MakeFolder("copy");
        chmod(source.c_str(), 0755);
    }

    // Copies every entry, here or in a child process running as nobody; the
    // names of the entries whose copy failed.
    std::string CopyAll(bool asNobody) {
        // Done as root before the fork, since the child, once it is kNobody, could create nothing
        // in a root-owned copy folder.
        if (asNobody) {
            EXPECT_EQ(chown(copy.c_str(), kNobody, kNogroup), 0);
        }
        // The ids change only in the child, so the test process stays root for the Described
        // comparisons and for TempFolder's cleanup.
        const pid_t child = fork();
        if (child == 0) {
            // Groups go first because once the uid is kNobody the process may no longer change its
            // groups. The exit status 255 sets every failure bit, so every entry is reported.
            if (asNobody && (setgroups(0, nullptr) != 0 || setresgid(kNogroup, kNogroup, kNogroup) != 0 ||
                             setresuid(kNobody, kNobody, kNobody) != 0))
                _exit(255);
            const UniqueFd sourceFd(open(source.c_str(), O_RDONLY | O_DIRECTORY));
            const UniqueFd copyFd(open(copy.c_str(), O_RDONLY | O_DIRECTORY));
            // One HardLinks for all entries, as in one run of copies.
            HardLinks links;
            int failed = 0;
            for (std::size_t i = 0; i < std::size(kEntries); ++i)
                if (!Copy(sourceFd.Get(), copyFd.Get(), kEntries[i], links)) failed |= 1 << i;
            // _exit skips the atexit handlers and stdio buffers inherited from the parent, so the
            // child reports only its mask.
            _exit(failed);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A child killed by a signal counts as 255, so every entry is named.
        const int failed = WIFEXITED(status) ? WEXITSTATUS(status) : 255;
        std::string names;
        for (std::size_t i = 0; i < std::size(kEntries); ++i)
            if (failed & (1 << i)) names += std::string(kEntries[i].name) + "; ";
        return names;
    }

    TempFolder temp;
    std::string source, copy;
};

TEST_F(FaithfulCopy, AsRootEveryEntryKeepsOwnerModeTimesXattrsAndAcls) {
    for (const EntryCase& entry : kEntries) Make(source + entry.name, entry);
    ASSERT_EQ(CopyAll(false), "");
    for (const EntryCase& entry : kEntries)
        EXPECT_EQ(Described(copy + entry.name), Described(source + entry.name)) << entry.name;
}

// In a process that cannot chown, each copy is owned by kNobody and kNogroup. Apart from losing
// setuid and setgid, it keeps mode, times, xattrs and ACLs.
TEST_F(FaithfulCopy, WhenTheOwnerCannotBeKeptSetuidAndSetgidAreCleared) {
    for (const EntryCase& entry : kEntries) Make(source + entry.name, entry);
    ASSERT_EQ(CopyAll(true), "");
    for (const EntryCase& entry : kEntries)
        EXPECT_EQ(Described(copy + entry.name), WithoutOwner(source + entry.name)) << entry.name;
}

TEST_F(FaithfulCopy, FolderIsPrivateWhileFilledAndItsTimesSurviveItsContents) {
    // With umask 0, the 0700 checked below comes from CreateFolderCopyAt itself and not from the
    // mask. The mask is restored right after that call.
    const mode_t oldMask = umask(0);
    source = temp.MakeFolder("source/open");
    // A source mode of 0777 means a copy that took the source mode on creation would show 0777
    // instead of 0700.
    chmod(source.c_str(), 0777);
    temp.Write("source/open/inside", "x");
    // Set after "inside" is written, since adding an entry moves a folder's modification time. The
    // copy can therefore match only if FinishFolderCopy sets the times after the contents are in.
    ASSERT_TRUE(SetTimes(source, 1'000'000'000, 978'307'200));

    const UniqueFd parent(open(copy.c_str(), O_RDONLY | O_DIRECTORY));
    const UniqueFd folder = CreateFolderCopyAt(parent.Get(), "open");
    umask(oldMask);
    ASSERT_GE(folder.Get(), 0);
    EXPECT_EQ(PropertiesOf(copy + "open").mode, 0700u);
    HardLinks links;
    const UniqueFd sourceFolder(open(source.c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_TRUE(CopyFileAt(sourceFolder.Get(), "inside", folder.Get(), links).ok);
    ASSERT_TRUE(FinishFolderCopy(sourceFolder.Get(), folder.Get()));
    EXPECT_EQ(Described(copy + "open"), Described(source));

    // The top folder of a source, whose source is named by path.
    const UniqueFd top = CreateFolderCopyAt(parent.Get(), "top");
    ASSERT_GE(top.Get(), 0);
    EXPECT_EQ(PropertiesOf(copy + "top").mode, 0700u);
    ASSERT_TRUE(FinishFolderCopy(source, top.Get()));
    EXPECT_EQ(Described(copy + "top"), Described(source));
}

TEST(HardLinkCopy, FurtherNamesLinkToTheFirstCopyWithinOneRun) {
    TempFolder temp;
    const std::string source = temp.MakeFolder("source");
    const std::string copy = temp.MakeFolder("copy");
    temp.MakeFolder("copy/sub");
    temp.Write("source/first", "shared");
    // The names "second" and "third" share the inode of "first". "alone" is a separate file.
    ASSERT_EQ(link((source + "first").c_str(), (source + "second").c_str()), 0);
    ASSERT_EQ(link((source + "first").c_str(), (source + "third").c_str()), 0);
    temp.Write("source/alone", "alone");

    const UniqueFd sourceFd(open(source.c_str(), O_RDONLY | O_DIRECTORY));
    const UniqueFd copyFd(open(copy.c_str(), O_RDONLY | O_DIRECTORY));
    const UniqueFd subFd(open((copy + "sub").c_str(), O_RDONLY | O_DIRECTORY));
    HardLinks links;
    // "alone" is copied between the linked names, showing that an unrelated file is not made a
    // link.
    for (const char* name : {"first", "alone"}) ASSERT_TRUE(CopyFileAt(sourceFd.Get(), name, copyFd.Get(), links).ok);
    // Another folder of the copy: the link reaches across folders.
    ASSERT_TRUE(CopyFileAt(sourceFd.Get(), "second", subFd.Get(), links).ok);
    // A new run forgets the earlier copies and copies the file again.
    links.Forget();
    ASSERT_TRUE(CopyFileAt(sourceFd.Get(), "third", copyFd.Get(), links).ok);

    // Returns the inode number of a name inside the copy.
    const auto inode = [&](const std::string& relative) {
        struct stat st {};
        EXPECT_EQ(stat((copy + relative).c_str(), &st), 0) << relative;
        return st.st_ino;
    };
    EXPECT_EQ(inode("sub/second"), inode("first"));
    EXPECT_NE(inode("alone"), inode("first"));
    EXPECT_NE(inode("third"), inode("first"));
    EXPECT_EQ(ReadFile(copy + "sub/second"), "shared");
    EXPECT_EQ(ReadFile(copy + "third"), "shared");
}

// The folders of earlier copies have their sources' owners, who may put a link
// on the way to a copy: the link is then never followed, the file copied again.
TEST(HardLinkCopy, ALinkOnTheWayToTheEarlierCopyIsNotFollowed) {
    TempFolder temp;
    const std::string source = temp.MakeFolder("source");
    temp.MakeFolder("copy/first");
    temp.MakeFolder("copy/second");
    temp.Write("source/a", "shared");
    ASSERT_EQ(link((source + "a").c_str(), (source + "b").c_str()), 0);
    const UniqueFd sourceFd(open(source.c_str(), O_RDONLY | O_DIRECTORY));
    const UniqueFd firstFd(open((temp.Path() + "copy/first").c_str(), O_RDONLY | O_DIRECTORY));
    const UniqueFd secondFd(open((temp.Path() + "copy/second").c_str(), O_RDONLY | O_DIRECTORY));
    HardLinks links;
    ASSERT_TRUE(CopyFileAt(sourceFd.Get(), "a", firstFd.Get(), links).ok);
    // After the first copy is recorded, its folder moves and a symbolic link takes its old place.
    // The recorded copy is then reached only through the link.
    std::filesystem::rename(temp.Path() + "copy/first", temp.Path() + "copy/moved");
    std::filesystem::create_directory_symlink(temp.Path() + "copy/moved", temp.Path() + "copy/first");

    ASSERT_TRUE(CopyFileAt(sourceFd.Get(), "b", secondFd.Get(), links).ok);
    struct stat first {}, second {};
    ASSERT_EQ(stat((temp.Path() + "copy/moved/a").c_str(), &first), 0);
    ASSERT_EQ(stat((temp.Path() + "copy/second/b").c_str(), &second), 0);
    EXPECT_NE(second.st_ino, first.st_ino);
    // A link count of 1 shows that no further name was added to the moved copy through the
    // symbolic link.
    EXPECT_EQ(first.st_nlink, 1u);
    EXPECT_EQ(ReadFile(temp.Path() + "copy/second/b"), "shared");
}

}  // namespace
}  // namespace velko
