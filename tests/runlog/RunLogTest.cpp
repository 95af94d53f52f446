#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "RunLog.h"
#include "TempFolder.h"

namespace velko {
namespace {

TEST(RunLog, SavesWithCrLfAndReadsLfOrCrLf) {
    TempFolder temp;
    const std::string file = temp.Write("2401.log", "one\r\ntwo\nthree");
    RunLog log;
    log.LoadLog(file);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"one", "two", "three"}));
    log.AddLine("\tfour");
    ASSERT_TRUE(log.SaveLog(file));
    EXPECT_EQ(ReadFile(file), "one\r\ntwo\nthree\r\n\tfour\r\n");
}

TEST(RunLog, AMissingFileLeavesTheLinesAndIsCreatedAtTheFirstSave) {
    TempFolder temp;
    RunLog log;
    log.AddLine("LOG格納フォルダの作成に失敗しました");
    log.LoadLog(temp.Path() + "2401.log");
    EXPECT_EQ(log.Lines().size(), 1u);
    log.AddLine("START=24/01/15 09:30:00");
    ASSERT_TRUE(log.SaveLog(temp.Path() + "2401.log"));
    EXPECT_EQ(ReadFile(temp.Path() + "2401.log"),
              "LOG格納フォルダの作成に失敗しました\r\nSTART=24/01/15 09:30:00\r\n");
}

TEST(RunLog, TwoProgramsSavingTheSameMonthKeepEachOthersBlocks) {
    TempFolder temp;
    const std::string file = temp.Write("2403.log", "old\r\n");
    RunLog window;  // the settings window, open all along
    RunLog unattended;
    window.LoadLog(file);
    unattended.LoadLog(file);
    unattended.AddLine("START=A");
    unattended.AddLine("END=A");
    window.AddLine("START=B");
    ASSERT_TRUE(unattended.SaveLog(file));
    window.AddLine("END=B");
    ASSERT_TRUE(window.SaveLog(file));
    unattended.AddLine("START=C");
    ASSERT_TRUE(unattended.SaveLog(file));
    EXPECT_EQ(ReadFile(file), "old\r\nSTART=A\r\nEND=A\r\nSTART=B\r\nEND=B\r\nSTART=C\r\n");
}

TEST(RunLog, NewMonthFileStartsWithThePreviousMonthsLines) {
    TempFolder temp;
    const std::string january = temp.Write("2401.log", "jan\r\n");
    RunLog log;
    log.LoadLog(january);
    log.AddLine("feb");
    ASSERT_TRUE(log.SaveLog(temp.Path() + "2402.log"));
    EXPECT_EQ(ReadFile(temp.Path() + "2402.log"), "jan\r\nfeb\r\n");
    EXPECT_EQ(ReadFile(january), "jan\r\n");
}

// A month's log that cannot be read is never written over: the earlier runs'
// blocks stay, and this run's block is kept beside it.
TEST(RunLog, AnUnreadableLogIsKeptAndTheBlockGoesBeside) {
    TempFolder temp;
    const std::string file = temp.MakeFolder("2403.log");  // unreadable as a log
    RunLog log;
    log.LoadLog(file.substr(0, file.size() - 1));
    log.AddLine("START=A");
    log.AddLine("END=A");
    EXPECT_FALSE(log.SaveLog(temp.Path() + "2403.log"));
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path() + "2403.log"));
    EXPECT_EQ(ReadFile(temp.Path() + "2403-unsaved-" + std::to_string(getpid()) + ".log"),
              "START=A\r\nEND=A\r\n");
}

// A kept file of an earlier process with the same number stays as it is; a
// second save that fails keeps every line not yet saved.
TEST(RunLog, KeptLinesNeverReplaceAnotherProcesssAndAllStayTogether) {
    TempFolder temp;
    temp.MakeFolder("2403.log");
    const std::string earlier = temp.Write("2403-unsaved-" + std::to_string(getpid()) + ".log", "earlier\r\n");
    RunLog log;
    log.AddLine("START=A");
    EXPECT_FALSE(log.SaveLog(temp.Path() + "2403.log"));
    EXPECT_TRUE(log.KeptAside());
    log.AddLine("END=A");
    EXPECT_FALSE(log.SaveLog(temp.Path() + "2403.log"));
    EXPECT_EQ(ReadFile(earlier), "earlier\r\n");
    EXPECT_EQ(ReadFile(temp.Path() + "2403-unsaved-" + std::to_string(getpid()) + "-2.log"),
              "START=A\r\nEND=A\r\n");
}

TEST(RunLog, ALogThatIsALinkIsWrittenThroughIt) {
    TempFolder temp;
    const std::string real = temp.Write("kept/2403.log", "old\r\n");
    const std::string link = temp.MakeFolder("log") + "2403.log";
    std::filesystem::create_symlink(real, link);
    RunLog log;
    log.LoadLog(link);
    log.AddLine("new");
    ASSERT_TRUE(log.SaveLog(link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(real), "old\r\nnew\r\n");
}

// A link in a log folder that others may write to is followed only when it is
// the runner's own (or root's): otherwise the block goes beside it.
TEST(RunLog, AnotherUsersLinkIsNeverWrittenThrough) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act for another user";
    TempFolder temp;
    const std::string real = temp.Write("elsewhere", "not a log\r\n");
    const std::string link = temp.MakeFolder("log") + "2403.log";
    std::filesystem::create_symlink(real, link);
    ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
    RunLog log;
    log.AddLine("START=A");
    EXPECT_FALSE(log.SaveLog(link));
    EXPECT_EQ(ReadFile(real), "not a log\r\n");
    const std::string aside = temp.Path() + "log/2403-unsaved-" + std::to_string(getpid()) + ".log";
    EXPECT_EQ(ReadFile(aside), "START=A\r\n");
    struct stat st {};
    ASSERT_EQ(stat(aside.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(RunLog, SavingIntoAMissingFolderFails) {
    TempFolder temp;
    RunLog log;
    log.AddLine("x");
    EXPECT_FALSE(log.SaveLog(temp.Path() + "missing/2401.log"));
}

}  // namespace
}  // namespace velko
