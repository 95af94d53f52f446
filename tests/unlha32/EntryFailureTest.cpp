// An entry that cannot be archived is left out and named in the report while
// the rest is archived; folders the command excludes and files left by killed
// writers never reach the new archive.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "ArchiveChecks.h"
#include "StoredArchive.h"

namespace unlha_test {
namespace {

using velko::ReadFile;
using velko::TempFolder;

// The report's lines, each "<path>\t<reason>".
std::set<std::string> Lines(const std::string& report) {
    std::set<std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) lines.insert(line);
    return lines;
}

std::string PathsOf(const std::set<std::string>& lines) {
    std::string paths;
    for (const std::string& line : lines) paths += line.substr(0, line.find('\t')) + "\n";
    return paths;
}

class EntryFailure : public ::testing::Test {
protected:
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        const unlha::StoredArchive stored(archive);
        for (const auto& member : stored.Members()) keys.push_back(member.key);
        return keys;
    }

    TempFolder source, dest, unpacked;
    const std::string archive = dest.Path() + "240115_0930.lzh";
};

TEST_F(EntryFailure, EntriesNoMemberCanHoldAreLeftOutAndTheRestIsArchived) {
    source.Write("Docs/a.txt", "a\n");
    // A folder name that the header's 0xFF separators would turn into "../..".
    source.Write("Docs/up\xFF..\xFF..\xFF" "escaped/inside.txt", "x\n");
    source.Write("Docs/file\xFFname.txt", "y\n");
    // Sparse: 4 GiB and one byte on no disk space.
    const std::string huge = source.Write("Docs/huge.bin", "");
    ASSERT_EQ(truncate(huge.c_str(), (off_t{1} << 32) + 1), 0);
    source.Write("Docs/z.txt", "z\n");
    // A link is stored as "name|target": a "|" in its name would move the cut.
    fs::create_symlink("a.txt", source.Path() + "Docs/link|name");

    char output[4096];
    ASSERT_EQ(Unlha(0, AddCommand(archive, source.Path(), "Docs/").c_str(), output, sizeof output),
              UNLHA_ERROR_ENTRIES_LEFT_OUT);
    const std::set<std::string> lines = Lines(output);
    EXPECT_EQ(PathsOf(lines), source.Path() + "Docs/file\xFFname.txt\n" + huge + "\n" + source.Path() +
                                  "Docs/link|name\n" + source.Path() + "Docs/up\xFF..\xFF..\xFF" "escaped/\n");
    for (const std::string& line : lines) EXPECT_GT(line.size(), line.find('\t') + 10) << line;

    EXPECT_EQ(Keys(), (std::vector<std::string>{"Docs", "Docs/a.txt", "Docs/z.txt"}));
    ASSERT_TRUE(Unpack(archive, unpacked.Path()));
    EXPECT_EQ(ReadFile(unpacked.Path() + "Docs/z.txt"), "z\n");
    EXPECT_FALSE(fs::exists(unpacked.Path() + "escaped"));

    // A report larger than the buffer keeps whole lines only.
    const std::string first = *lines.begin() + "\n";
    std::vector<char> small(first.size() + 5, '#');
    ASSERT_EQ(Unlha(0, AddCommand(archive, source.Path(), "Docs/").c_str(), small.data(),
                    static_cast<uint32_t>(small.size())),
              UNLHA_ERROR_ENTRIES_LEFT_OUT);
    EXPECT_EQ(std::string(small.data()), first);
}

TEST_F(EntryFailure, UnreadableFileAndUnlistableFolderAsAnOrdinaryUser) {
    source.Write("Docs/a.txt", "a\n");
    const std::string secret = source.Write("Docs/secret.txt", "s\n");
    source.Write("Docs/closed/hidden.txt", "h\n");
    source.Write("Docs/open/z.txt", "z\n");
    chmod(secret.c_str(), 0);
    chmod((source.Path() + "Docs/closed").c_str(), 0);
    for (const TempFolder* folder : {&source, &dest}) {
        for (const auto& entry : fs::recursive_directory_iterator(folder->Path()))
            ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown(folder->Path().c_str(), 65534, 65534), 0);
    }

    const std::string reportFile = dest.Path() + "report.txt";
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        std::string report;
        const int32_t result = RunUnlha(AddCommand(archive, source.Path(), "Docs/"), &report);
        std::ofstream(reportFile) << report;
        // A source that exists but cannot be opened is named with its reason.
        std::string closedReport;
        const int32_t closed = RunUnlha(AddCommand(archive, source.Path() + "Docs/", "closed/"), &closedReport);
        std::ofstream(reportFile + ".closed") << closedReport;
        _exit(result == UNLHA_ERROR_ENTRIES_LEFT_OUT && closed == UNLHA_ERROR_SOURCE_MISSING ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 2) << "cannot become nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(reportFile);

    const std::string denied = std::string("\t") + std::strerror(EACCES);
    EXPECT_EQ(Lines(ReadFile(reportFile)),
              (std::set<std::string>{secret + denied, source.Path() + "Docs/closed/" + denied}));
    EXPECT_EQ(Keys(), (std::vector<std::string>{"Docs", "Docs/a.txt", "Docs/open", "Docs/open/z.txt"}));
    EXPECT_EQ(Lines(ReadFile(reportFile + ".closed")),
              (std::set<std::string>{source.Path() + "Docs/closed/" + denied}));
}

TEST_F(EntryFailure, ExcludedFolderIsLeftOutWhereverTheWalkMeetsIt) {
    source.Write("home/a.txt", "a\n");
    source.Write("home/media/Backup/2401/15/old.lzh", "old\n");
    source.Write("home/media/BackupNot/b.txt", "b\n");
    // Named another way than the walk reaches it: it is recognised all the same.
    fs::create_directory_symlink(source.Path() + "home/media", dest.Path() + "m");
    const std::string command = "a -x1 -r2 -e\"" + dest.Path() + "m/./Backup/\" \"" + archive + "\" \"" +
                                source.Path() + "\" \"home/*\"";
    std::string report;
    ASSERT_EQ(RunUnlha(command, &report), UNLHA_OK) << report;
    EXPECT_EQ(Keys(), (std::vector<std::string>{"home", "home/a.txt", "home/media", "home/media/BackupNot",
                                                "home/media/BackupNot/b.txt"}));

    // The source itself excluded: nothing of it is added.
    const std::string itself = "a -e\"" + source.Path() + "home/\" \"" + dest.Path() + "itself.lzh\" \"" +
                               source.Path() + "\" \"home/*\"";
    ASSERT_EQ(RunUnlha(itself, &report), UNLHA_OK) << report;
    EXPECT_EQ(ReadFile(dest.Path() + "itself.lzh"), std::string(1, '\0'));
}

TEST_F(EntryFailure, TemporariesOfGoneWritersAreRemovedThoseOfLiveOnesKept) {
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string name = "240115_0930.lzh";
    const std::vector<std::string> stale = {
        "." + name + "." + std::to_string(gone) + ".3",
        ".240115_0929.lzh." + std::to_string(gone) + ".0",  // left by the run of the minute before
    };
    const std::vector<std::string> kept = {
        "." + name + "." + std::to_string(getpid()) + ".7",  // a live writer: this test
        ".notes.txt." + std::to_string(gone) + ".1",         // not an archive's
        "." + name + ".notapid.1",
        name + "." + std::to_string(gone) + ".1",
    };
    for (const std::string& file : stale) dest.Write(file, std::string(100000, 's'));
    for (const std::string& file : kept) dest.Write(file, "k");
    source.Write("Docs/a.txt", "a\n");

    std::string report;
    ASSERT_EQ(RunUnlha(AddCommand(archive, source.Path(), "Docs/"), &report), UNLHA_OK) << report;
    for (const std::string& file : stale) EXPECT_FALSE(fs::exists(dest.Path() + file)) << file;
    for (const std::string& file : kept) EXPECT_TRUE(fs::exists(dest.Path() + file)) << file;
}

}  // namespace
}  // namespace unlha_test
