/*
 * These tests drive a backup run through RunFixture's recording window, progress window, run log
 * and scripted clock, then check the log block, the month log file and the copied folders. f.Start
 * takes the moments the clock returns in order and builds the BackupRun. Execute runs it from
 * start to end and returns a RunOutcome. Where a test must act between the check and the copy, it
 * calls BeginRun, MakeJob(...)->MakeBackup() and EndRun itself, passing the RunSession along. The
 * last tests cover FailureLog's line limit and the recognition of the unattended command line.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "FailureLog.h"
#include "RunFixture.h"
#include "SettingsStore.h"

namespace velko {
namespace {

using Lines = std::vector<std::string>;

// Shorthand for building each clock moment.
DateTime At(int y, int mo, int d, int h, int mi, int s) {
    return EncodeDateTime(y, mo, d, h, mi, s);
}

TEST(BackupRun, SuccessfulCopyRunLeavesItsBlockAndCopies) {
    RunFixture f;
    const DateTime start = At(2024, 1, 15, 9, 30, 0);
    // Duration worked: the start line reads 09:30:00 and the end 09:31:23, so the log shows
    // 00:01:23.
    f.Start({start, start, start, At(2024, 1, 15, 9, 31, 23)});
    EXPECT_EQ(f.Execute(true), RunOutcome::Succeeded);

    const Lines block = {"START=24/01/15 09:30:00", "\tコピー 1 件 (0.0 MB)、共有 0 件", "\tバックアップ正常終了",
                         "\t処理時間=00:01:23", "END=24/01/15 09:31:23"};
    EXPECT_EQ(f.log.Lines(), block);
    // The month log file holds the same block with CRLF after every line, the last one included.
    EXPECT_EQ(ReadFile(f.programFolder + "log/2401.log"),
              "START=24/01/15 09:30:00\r\n\tコピー 1 件 (0.0 MB)、共有 0 件\r\n\tバックアップ正常終了\r\n"
              "\t処理時間=00:01:23\r\nEND=24/01/15 09:31:23\r\n");
    // Copies go to destination/YYMM/DD/HHMM/, followed by the source folder's own name.
    EXPECT_EQ(ReadFile(f.destination + "2401/15/0930/Docs/a.txt"), "alpha");
    EXPECT_TRUE(f.progress.titleProgress);
    EXPECT_EQ(f.progress.hidden, 1);
    // The window is marked running for the copy and unmarked afterwards, and the settings are
    // saved once even though no file existed.
    EXPECT_EQ(f.window.runningChanges, (std::vector<bool>{true, false}));
    EXPECT_TRUE(std::filesystem::exists(f.programFolder + "VelkoBackup.INI"));
    EXPECT_EQ(f.window.saved, 1);
}

TEST(BackupRun, StartAndBackupMomentsAreTakenSeparately) {
    RunFixture f;
    // Of the four moments, the start line shows the second, 09:29:59, while the backup folder
    // takes the third, 0930.
    f.Start({At(2024, 3, 15, 9, 29, 0), At(2024, 3, 15, 9, 29, 59),
                              At(2024, 3, 15, 9, 30, 0), At(2024, 3, 15, 9, 30, 2)},
                             false);
    f.Execute(false);
    EXPECT_EQ(f.log.Lines().front(), "START=24/03/15 09:29:59");
    EXPECT_TRUE(std::filesystem::is_directory(f.destination + "2403/15/0930/Docs"));
    EXPECT_FALSE(f.progress.titleProgress);
}

TEST(BackupRun, RunAcrossMidnightKeepsTheBackupDateAndTheRealDuration) {
    RunFixture f;
    f.Start({At(2024, 1, 31, 23, 0, 0), At(2024, 1, 31, 23, 59, 30),
                              At(2024, 1, 31, 23, 59, 31), At(2024, 2, 1, 0, 1, 0)});
    f.Execute(true);
    EXPECT_EQ(f.log.Lines()[3], "\t処理時間=00:01:30");
    EXPECT_EQ(f.log.Lines()[4], "END=24/02/01 00:01:00");
    EXPECT_TRUE(std::filesystem::is_directory(f.destination + "2401/31/2359/Docs"));
    // The log follows the start moment.
    EXPECT_TRUE(std::filesystem::exists(f.programFolder + "log/2401.log"));
    EXPECT_FALSE(std::filesystem::exists(f.programFolder + "log/2402.log"));
}

// Both runs fall at 12:00 and aim at the same folder, 2403/15/1200.
TEST(BackupRun, SecondCopyRunInTheSameMinuteFails) {
    RunFixture f;
    const DateTime t = At(2024, 3, 15, 12, 0, 0);
    f.Start({t});
    EXPECT_EQ(f.Execute(true), RunOutcome::Succeeded);
    EXPECT_EQ(f.Execute(true), RunOutcome::Failed);
    EXPECT_EQ(f.log.Lines()[2], "\tバックアップ正常終了");
    // The second run's block names the folder in the way, then fails.
    EXPECT_EQ(f.log.Lines()[6], "\t" + f.destination + "2403/15/1200/Docs/ をコピーできません: File exists");
    EXPECT_EQ(f.log.Lines()[8], "\tバックアップの作成に失敗しました");
}

// A source gone since the check, or one that is the destination itself, is
// named; the other sources are still saved, one kept on the backup disk beside
// the backups too, and the run is not called done.
TEST(BackupRun, ASourceThatCannotBeSavedIsNamedAndTheOthersAreSaved) {
    RunFixture f;
    const std::string mail = f.temp.MakeFolder("data/Mail");
    f.temp.Write("data/Mail/m.txt", "mail");
    const std::string photos = f.temp.MakeFolder("backup/Photos");
    f.temp.Write("backup/Photos/p.jpg", "photo");
    // Sources in order: one that does not yet exist, the destination itself, the default Docs
    // source, a data folder, and a folder inside the backup disk.
    f.window.settings.Sources = {f.temp.Path() + "gone", f.destination, f.source, mail, photos};
    f.Start({At(2024, 3, 15, 12, 0, 0)});
    // The check passes; the first source goes afterwards.
    std::optional<RunSession> session = f.run->BeginRun(true);
    // BeginRun checks the sources first and refuses one that does not exist.
    ASSERT_FALSE(session);  // "gone" does not exist: the check refuses it
    f.temp.MakeFolder("gone");
    session = f.run->BeginRun(true);
    ASSERT_TRUE(session);
    // The folder is removed only after the check passed, so the job meets it missing.
    std::filesystem::remove(f.temp.Path() + "gone");
    const bool done = f.run->MakeJob(*session, f.observer)->MakeBackup();

    EXPECT_EQ(f.run->EndRun(std::move(*session), done), RunOutcome::Failed);
    const Lines& lines = f.log.Lines();
    // The last two lines of a block are the duration and the end line. The four lines before them
    // hold the two named sources, the count and the failure.
    const Lines named(lines.end() - 6, lines.end() - 2);
    EXPECT_EQ(named, (Lines{"\tPATH=" + f.temp.Path() + "goneバックアップ元のフォルダが存在しません",
                            "\t" + f.destination + " をコピーできません: バックアップ先のフォルダです",
                            "\tコピー 3 件 (0.0 MB)、共有 0 件", "\tバックアップの作成に失敗しました"}));
    EXPECT_EQ(ReadFile(f.destination + "2403/15/1200/Docs/a.txt"), "alpha");
    EXPECT_EQ(ReadFile(f.destination + "2403/15/1200/Mail/m.txt"), "mail");
    EXPECT_EQ(ReadFile(f.destination + "2403/15/1200/Photos/p.jpg"), "photo");
}

// A source that holds the destination never has the backups copied into it;
// one that lies in the destination (here: the month folder the run writes
// into) would copy backups into themselves, and is named instead.
TEST(BackupRun, TheRunsOwnOutputIsNeverCopied) {
    RunFixture f;
    const std::string month = f.temp.MakeFolder("backup/2403");
    f.temp.Write("backup/2403/note.txt", "n");
    // The scratch root, without its trailing slash, holds both data and the destination's backup
    // folder. The month folder set next lies inside the destination.
    f.window.settings.Sources = {f.temp.Path()};
    f.window.settings.Sources[0].pop_back();
    f.window.settings.Sources[1] = month;
    f.Start({At(2024, 3, 15, 12, 0, 0)});
    EXPECT_EQ(f.Execute(true), RunOutcome::Failed);
    EXPECT_EQ(f.log.Lines()[1], "\t" + month + " をコピーできません: バックアップ先のフォルダです");
    const std::string target = f.destination + "2403/15/1200/";
    EXPECT_FALSE(std::filesystem::exists(target + "2403"));
    // The root is copied into a folder named after itself, its last path part. Inside it the data
    // tree is copied and the backup tree is left out.
    const std::string top = target + std::filesystem::path(f.temp.Path()).parent_path().filename().string() + "/";
    EXPECT_TRUE(std::filesystem::exists(top + "data/Docs/a.txt"));
    EXPECT_FALSE(std::filesystem::exists(top + "backup"));
}

TEST(BackupRun, NoSourceMakesOnlyTheTargetFolder) {
    RunFixture f;
    // Clearing the only source leaves the run nothing to copy.
    f.window.settings.Sources[0].clear();
    f.Start({At(2024, 3, 15, 12, 0, 0)});
    f.Execute(true);
    EXPECT_EQ(f.log.Lines()[1], "\tコピー 0 件 (0.0 MB)、共有 0 件");
    EXPECT_EQ(f.log.Lines()[2], "\tバックアップ正常終了");
    // The target folder is still made, and stays empty.
    EXPECT_TRUE(std::filesystem::is_empty(f.destination + "2403/15/1200"));
}

TEST(BackupRun, AbortStopsTheWalkAndIsReported) {
    RunFixture f;
    for (int i = 0; i < 20; ++i) f.temp.Write("data/Docs/f" + std::to_string(i), "x");
    f.Start({At(2024, 3, 15, 12, 0, 0)});
    // The abort button is pressed while the walk goes on.
    const auto pressAbort = [&](RunSession& session) {
        f.observer.onReport = [&] {
            if (f.observer.reports == 4) session.RequestStop();
        };
    };
    EXPECT_EQ(f.Execute(true, pressAbort), RunOutcome::Failed);
    EXPECT_EQ(f.log.Lines()[1], "\tバックアップを中断しました");
    EXPECT_EQ(f.progress.hidden, 1);
}

// The window runs the job on a thread of its own and sets the abort request
// from its thread: the job sees it at its next entry.
TEST(BackupRun, AJobOnItsOwnThreadStopsWhenAskedFromAnother) {
    RunFixture f;
    for (int i = 0; i < 200; ++i) f.temp.Write("data/Docs/f" + std::to_string(i), "x");
    BackupRun& run = f.Start({At(2024, 3, 15, 12, 0, 0)});
    std::optional<RunSession> session = run.BeginRun(true);
    ASSERT_TRUE(session);
    std::atomic<bool> working = false;
    // On the worker's second report the callback signals the main thread, then waits there until
    // the stop request arrives. This makes the stop land in the middle of the walk.
    f.observer.onReport = [&] {
        if (f.observer.reports != 2) return;
        working = true;
        while (!session->StopRequested()) std::this_thread::yield();
    };
    std::unique_ptr<BackupJob> job = run.MakeJob(*session, f.observer);
    // Overwritten by the worker before join returns; the starting true keeps the failure from
    // being forced.
    bool done = true;
    std::thread worker([&] { done = job->MakeBackup(); });
    while (!working) std::this_thread::yield();
    session->RequestStop();
    worker.join();

    EXPECT_EQ(run.EndRun(std::move(*session), done), RunOutcome::Failed);
    EXPECT_EQ(f.log.Lines()[1], "\tバックアップを中断しました");
    EXPECT_FALSE(std::filesystem::exists(f.destination + "2403/15/1200/Docs/f0"));
}

TEST(BackupRun, ArchiveModeWithoutArchiverIsRefusedBeforeAnythingHappens) {
    RunFixture f;
    // Archive mode is set while the archiver library is absent. An old month folder with forced
    // deletion on shows whether any cleanup ran.
    f.window.settings.UseArchive = true;
    f.temp.MakeFolder("backup/2301/01");
    f.window.settings.ForceDeleteEnabled = true;
    BackupRun& run = f.Start({At(2024, 3, 15, 12, 0, 0), At(2024, 3, 15, 12, 0, 0),
                              At(2024, 3, 15, 12, 0, 1)});
    EXPECT_FALSE(run.ArchiverAvailable);
    EXPECT_EQ(f.Execute(true), RunOutcome::Refused);
    const Lines block = {"START=24/03/15 12:00:00", "\tUnlha32.dll が見つかりません。",
                         "\t異常終了しました。", "END=24/03/15 12:00:01"};
    EXPECT_EQ(f.log.Lines(), block);
    // The refusal comes before deletion, copying and saving, so the old folder stays, no new month
    // appears and no settings file is written.
    EXPECT_TRUE(std::filesystem::exists(f.destination + "2301/01"));
    EXPECT_FALSE(std::filesystem::exists(f.destination + "2403"));
    EXPECT_FALSE(std::filesystem::exists(f.programFolder + "VelkoBackup.INI"));
}

TEST(BackupRun, InvalidSettingsUnattendedAreLoggedNotShown) {
    RunFixture f;
    // The destination does not exist, so the check refuses the run.
    f.window.settings.Destination = f.temp.Path() + "missing";
    f.Start({At(2024, 3, 15, 12, 0, 0), At(2024, 3, 15, 12, 0, 0),
                              At(2024, 3, 15, 12, 0, 5)});
    EXPECT_EQ(f.Execute(true), RunOutcome::Refused);
    const Lines block = {"START=24/03/15 12:00:00", "\tバックアップ先のフォルダが存在しません",
                         "\t異常終了しました。", "END=24/03/15 12:00:05"};
    EXPECT_EQ(f.log.Lines(), block);
    // Unattended, the reason goes only to the log; no message box appears, the window is never
    // marked running, and no progress window is shown.
    EXPECT_TRUE(f.window.messages.empty());
    EXPECT_TRUE(f.window.runningChanges.empty());
    EXPECT_FALSE(f.progress.shown);
}

class UnwritableSettings : public ::testing::Test {
protected:
    // The file holds only the section line, and mode 0444 makes it read-only for everyone.
    void SetUp() override {
        settingsFile = f.programFolder + "VelkoBackup.INI";
        f.temp.Write("program/VelkoBackup.INI", "[Backup]\n");
        chmod(settingsFile.c_str(), 0444);
    }
    RunFixture f;
    std::string settingsFile;
};

TEST_F(UnwritableSettings, UnattendedRunEndsInOrderAndSaysWhy) {
    f.Start({At(2024, 3, 15, 12, 0, 0)});
    // Unattended, the write failure becomes a refused run with its reason in the log, and the
    // month log file is still written.
    EXPECT_EQ(f.Execute(true), RunOutcome::Refused);
    const Lines block = {"START=24/03/15 12:00:00", "\t" + settingsFile + " に書き込めません",
                         "\t異常終了しました。", "END=24/03/15 12:00:00"};
    EXPECT_EQ(f.log.Lines(), block);
    EXPECT_TRUE(std::filesystem::exists(f.programFolder + "log/2403.log"));
    EXPECT_EQ(ReadFile(settingsFile), "[Backup]\n");
}

TEST_F(UnwritableSettings, InteractiveRunStopsAfterTheStartLine) {
    f.Start({At(2024, 3, 15, 12, 0, 0)}, false);
    // Interactive, the failure is thrown as SettingsWriteError after the start line, before any
    // month log file exists.
    EXPECT_THROW(f.Execute(false), SettingsWriteError);
    EXPECT_EQ(f.log.Lines(), Lines{"START=24/03/15 12:00:00"});
    EXPECT_FALSE(std::filesystem::exists(f.programFolder + "log/2403.log"));
}

TEST(BackupRun, LogFolderThatCannotBeMadeIsReportedAndRefusesArchives) {
    RunFixture f;
    f.temp.Write("program/log", "a file where the folder should be");
    // The clock is replaced and BackupRun is built directly, so PrepareLog can be called on its
    // own, without Start.
    f.clock = std::make_unique<ScriptedClock>(std::vector<DateTime>{At(2024, 3, 15, 12, 0, 0)});
    BackupRun run(f.window, f.progress, f.log, f.archiver, *f.clock, f.programFolder, true);
    EXPECT_FALSE(run.PrepareLog());
    // The log holds only the failure line, with no start line, and the archiver is then reported
    // as unavailable.
    EXPECT_EQ(f.log.Lines(), Lines{"LOG格納フォルダの作成に失敗しました"});
    EXPECT_FALSE(run.ArchiverAvailable);
}

TEST(FailureLog, AtMostFiftyLinesThenTheNumberLeftOut) {
    RunLog log;
    FailureLog failures(log);
    for (int i = 0; i < 53; ++i) failures.Add("f" + std::to_string(i));
    failures.Finish();
    ASSERT_EQ(log.Lines().size(), 51u);
    EXPECT_EQ(log.Lines()[49], "\tf49");
    EXPECT_EQ(log.Lines()[50], "\tほかに 3 件の失敗があります");
    EXPECT_EQ(failures.Count(), 53u);
}

TEST(CommandLine, OnlyExactlySlashAutoIsUnattended) {
    const char* exact[] = {"VelkoBackup", "/AUTO"};
    const char* lower[] = {"VelkoBackup", "/auto"};
    const char* longer[] = {"VelkoBackup", "/AUTOX"};
    const char* two[] = {"VelkoBackup", "/AUTO", "x"};
    const char* none[] = {"VelkoBackup"};
    // Only exactly two arguments, with the second exactly "/AUTO" in that case, count as
    // unattended.
    EXPECT_TRUE(IsAutoCommandLine(2, exact));
    EXPECT_FALSE(IsAutoCommandLine(2, lower));
    EXPECT_FALSE(IsAutoCommandLine(2, longer));
    EXPECT_FALSE(IsAutoCommandLine(3, two));
    EXPECT_FALSE(IsAutoCommandLine(1, none));
}

}  // namespace
}  // namespace velko
