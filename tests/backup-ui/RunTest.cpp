// Backup runs started from the settings window: refused by the settings
// check, carried out with the window locked while the window stays alive,
// aborted from the progress window, and the application title of an
// unattended run.

#include <dlfcn.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "FakeUnlha.h"
#include "ToolFixture.h"

using namespace velko;

namespace {

// A destination and one source folder "Docs" with the given number of files
// spread over four subfolders, in the window's controls.
void PrepareCopy(ToolFixture& f, int files) {
    BackupSettings settings = f.window->GatherSettings();
    settings.Destination = f.temp.MakeFolder("backup");
    settings.Sources[0] = f.temp.MakeFolder("data/Docs");
    for (int i = 0; i < files; ++i)
        f.temp.Write("data/Docs/sub" + std::to_string(i % 4) + "/file" + std::to_string(i) + ".txt", "x");
    f.window->ShowSettings(settings);
}

// Counted while a run may be deleting below the folder: what vanishes meanwhile
// is simply not counted.
int FilesBelow(const std::string& folder) {
    int count = 0;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file(error)) ++count;
    }
    return count;
}

// Calls back once, the first time the run moves the gauge off zero: the walk
// handles pending messages right after that.
void WhenTheGaugeMoves(ToolFixture& f, std::function<void()> callback) {
    auto* gauge = f.Find<QProgressBar>("Gauge");
    auto fired = std::make_shared<bool>(false);
    QObject::connect(gauge, &QProgressBar::valueChanged, gauge, [=](int value) {
        if (value == 0 || *fired) return;
        *fired = true;
        callback();
    });
}

QString Memo(ToolFixture& f) {
    return f.Find<QPlainTextEdit>("MemoLog")->toPlainText();
}

// Starts a run as the user does and waits for its end; the outcome, or -1 when
// it did not end in time.
int RunToTheEnd(ToolFixture& f, const std::function<void()>& start) {
    QSignalSpy finished(f.window.get(), &TForm2::RunFinished);
    start();
    if (finished.isEmpty() && !finished.wait(60000)) return -1;
    return finished.first().first().toInt();
}

int ClickExecute(ToolFixture& f) {
    return RunToTheEnd(f, [&] { f.Find<QToolButton>("BtnExec")->click(); });
}

}  // namespace

class RunTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QApplication::setApplicationDisplayName(QStringLiteral("VelkoBackup")); }

    void aRunRefusedByTheCheckShowsWhere() {
        ToolFixture f;
        TForm2& window = f.Start();
        BackupSettings settings = window.GatherSettings();
        settings.Destination = f.temp.Path() + "missing";
        window.ShowSettings(settings);

        QCOMPARE(ClickExecute(f), int(RunOutcome::Refused));

        QCOMPARE(f.dialogs.messages, QStringList{QStringLiteral("バックアップ先のフォルダが存在しません")});
        QCOMPARE(f.CurrentPage(), f.Find<QWidget>("SheetPath"));
        QCOMPARE(QApplication::focusWidget(), f.Find<QWidget>("EditTo"));
        QCOMPARE(Memo(f),
                 QStringLiteral("START=24/03/15 09:29:59\n\t異常終了しました。\nEND=24/03/15 09:29:59"));
        QVERIFY(f.Find<QWidget>("Page")->isEnabled());
        QVERIFY(!f.progress->isVisible());
    }

    // While the job runs nothing can start a second run or close the window;
    // the progress window shows, and afterwards everything is as before.
    void aRunFromTheExecuteButton() {
        ToolFixture f;
        TForm2& window = f.Start();
        PrepareCopy(f, 12);
        QStringList during;
        WhenTheGaugeMoves(f, [&] {
            for (const char* name : {"Page", "BtnExec", "BtnSet", "SpeedButton1", "SpeedButton2", "TForm3"}) {
                QWidget* control =
                    QLatin1String(name) == QLatin1String("TForm3") ? f.progress.get() : f.Find<QWidget>(name);
                during << QStringLiteral("%1 %2").arg(QLatin1String(name),
                                                      control->isEnabled() && control->isVisible()
                                                          ? QStringLiteral("on")
                                                          : QStringLiteral("off"));
            }
        });

        QCOMPARE(ClickExecute(f), int(RunOutcome::Succeeded));

        QCOMPARE(during, (QStringList{"Page off", "BtnExec off", "BtnSet off", "SpeedButton1 off",
                                      "SpeedButton2 on", "TForm3 on"}));
        QCOMPARE(FilesBelow(f.temp.Path() + "backup/2403/15/0929/Docs"), 12);
        QVERIFY(Memo(f).endsWith(
            QStringLiteral("\tバックアップ正常終了\n\t処理時間=00:00:00\nEND=24/03/15 09:29:59")));
        QVERIFY(std::filesystem::exists(f.programFolder + "log/2403.log"));
        for (const char* name : {"Page", "BtnExec", "BtnSet", "SpeedButton1"})
            QVERIFY2(f.Find<QWidget>(name)->isEnabled(), name);
        QVERIFY(!f.progress->isVisible());
        QVERIFY(!window.SettingsChanged);
        QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("VelkoBackup"));
    }

    void theAbortButtonStopsTheCopy() {
        ToolFixture f;
        TForm2& window = f.Start();
        PrepareCopy(f, 40);

        const int outcome = RunToTheEnd(f, [&] {
            f.Find<QToolButton>("BtnExec")->click();
            f.Find<QPushButton>("BitBtn1")->click();
        });

        QCOMPARE(outcome, int(RunOutcome::Failed));
        QVERIFY(!window.Session());
        QVERIFY(Memo(f).contains(QStringLiteral("\n\tバックアップを中断しました\n")));
        QVERIFY(FilesBelow(f.temp.Path() + "backup") < 40);
        QVERIFY(!f.progress->isVisible());
        QVERIFY(f.Find<QWidget>("Page")->isEnabled());
    }

    // A close request (the window manager's, a logout's) during a run stops the
    // run; the window stays until the run has ended and logged its block.
    void aCloseRequestStopsTheRunAndClosesOnceItHasEnded() {
        ToolFixture f;
        TForm2& window = f.Start();
        window.show();
        PrepareCopy(f, 40);

        bool openWhileRunning = false;
        const int outcome = RunToTheEnd(f, [&] {
            f.Find<QToolButton>("BtnExec")->click();
            window.close();
            openWhileRunning = window.isVisible() && window.Session();
        });

        QCOMPARE(outcome, int(RunOutcome::Failed));
        QVERIFY(openWhileRunning);
        QVERIFY(Memo(f).contains(QStringLiteral("\n\tバックアップを中断しました\n")));
        QTRY_VERIFY(!window.isVisible());
    }

    // The deletion of old backups runs while the window goes on: the abort
    // button is heard in the middle of it, and nothing more goes after it.
    void theAbortButtonStopsTheDeletion() {
        ToolFixture f;
        TForm2& window = f.Start();
        PrepareCopy(f, 1);
        const std::string oldMonth = f.temp.Path() + "backup/2301/";
        constexpr int kOldFiles = 20000;
        for (int i = 0; i < kOldFiles; ++i)
            f.temp.Write("backup/2301/01/0930/Docs/" + std::to_string(i / 500) + "/" + std::to_string(i), "");
        BackupSettings settings = window.GatherSettings();
        settings.ForceDeleteEnabled = true;
        window.ShowSettings(settings);

        // The first of the 40 folders gone: a fortieth of the way. Looked for
        // every millisecond, so that the click comes long before the end.
        const auto aFolderIsGone = [&] {
            for (int k = 0; k < kOldFiles / 500; ++k)
                if (!std::filesystem::exists(oldMonth + "01/0930/Docs/" + std::to_string(k))) return true;
            return false;
        };
        int leftAtTheClick = 0;
        const int outcome = RunToTheEnd(f, [&] {
            f.Find<QToolButton>("BtnExec")->click();
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!aFolderIsGone() && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            f.Find<QPushButton>("BitBtn1")->click();
            leftAtTheClick = FilesBelow(oldMonth);
        });

        QCOMPARE(outcome, int(RunOutcome::Failed));
        QVERIFY(Memo(f).contains(QStringLiteral("\n\tバックアップを中断しました\n")));
        const int left = FilesBelow(oldMonth);
        QVERIFY2(left > 0 && left >= leftAtTheClick - 1,
                 qPrintable(QStringLiteral("%1 left, %2 at the click").arg(left).arg(leftAtTheClick)));
    }

    // While the archiver works, the window's clock goes on ticking.
    void theWindowLivesDuringAnArchiveRun() {
        ToolFixture f(EncodeDateTime(2024, 3, 15, 9, 29, 59), FAKE_UNLHA_PATH);
        FakeUnlhaState* fake =
            reinterpret_cast<FakeUnlhaState* (*)()>(dlsym(dlopen(FAKE_UNLHA_PATH, RTLD_NOW | RTLD_NOLOAD), "FakeUnlha"))();
        QVERIFY(fake);
        TForm2& window = f.Start();
        PrepareCopy(f, 3);
        BackupSettings settings = window.GatherSettings();
        settings.UseArchive = true;
        window.ShowSettings(settings);
        auto* clock = f.Find<QLabel>("LblTime");

        fake->hold = true;
        const int outcome = RunToTheEnd(f, [&] {
            f.Find<QToolButton>("BtnExec")->click();
            f.clock.Set(EncodeDateTime(2024, 3, 15, 10, 0, 0));
            QTRY_COMPARE_WITH_TIMEOUT(clock->text(), QStringLiteral("03/15 10:00:00"), 5000);
            QVERIFY(!f.Find<QWidget>("Page")->isEnabled());
            fake->hold = false;
        });

        // The stand-in answers success but writes no archive: the read-back
        // catches it, and the run does not call that a backup.
        QCOMPARE(outcome, int(RunOutcome::Failed));
        QVERIFY(Memo(f).contains(QStringLiteral(" を読み戻せません: ")));
        QVERIFY(fake->commandLine.starts_with("a -x1 -r2 -e\""));
        QVERIFY(f.Find<QWidget>("Page")->isEnabled());
    }

    // Only the unattended run shows its progress in the title, and leaves it there.
    void theTitleOfAnUnattendedCopyRun_data() {
        QTest::addColumn<bool>("unattended");
        QTest::addColumn<QString>("titleDuring");
        QTest::newRow("unattended") << true << QStringLiteral("VelkoBackup 25%");
        QTest::newRow("execute button") << false << QStringLiteral("VelkoBackup");
    }

    void theTitleOfAnUnattendedCopyRun() {
        QFETCH(bool, unattended);
        QFETCH(QString, titleDuring);
        ToolFixture f;
        TForm2& window = f.Start(unattended);
        PrepareCopy(f, 16);
        QString title;
        WhenTheGaugeMoves(f, [&] {
            f.progress->TimerTimer();
            title = QApplication::applicationDisplayName();
        });

        const int outcome = RunToTheEnd(f, [&] {
            if (unattended)
                window.BtnExecClick(nullptr);
            else
                f.Find<QToolButton>("BtnExec")->click();
        });

        QCOMPARE(outcome, int(RunOutcome::Succeeded));
        QCOMPARE(title, titleDuring);
        QCOMPARE(QApplication::applicationDisplayName(), titleDuring);
        QVERIFY(Memo(f).contains(QStringLiteral("\tバックアップ正常終了")));
        QVERIFY(f.dialogs.messages.isEmpty());
    }
};

QTEST_MAIN(RunTest)
#include "RunTest.moc"
