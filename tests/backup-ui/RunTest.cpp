// Backup runs started from the settings window: refused by the settings
// check, carried out with the window locked, aborted from the progress window,
// and the application title of an unattended run.

#include <filesystem>
#include <functional>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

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

int FilesBelow(const std::string& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) ++count;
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

        f.Find<QToolButton>("BtnExec")->click();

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

        f.Find<QToolButton>("BtnExec")->click();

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
        WhenTheGaugeMoves(f, [&] {
            // A click that lands while the walk lets messages through.
            QTimer::singleShot(0, f.Find<QPushButton>("BitBtn1"), &QPushButton::click);
        });

        f.Find<QToolButton>("BtnExec")->click();

        QVERIFY(window.Run().AbortRequested);
        QVERIFY(Memo(f).contains(QStringLiteral("\n\tバックアップを中断しました\n")));
        QVERIFY(FilesBelow(f.temp.Path() + "backup") < 40);
        QVERIFY(!f.progress->isVisible());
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

        if (unattended)
            window.BtnExecClick(nullptr);
        else
            f.Find<QToolButton>("BtnExec")->click();

        QCOMPARE(title, titleDuring);
        QCOMPARE(QApplication::applicationDisplayName(), titleDuring);
        QVERIFY(Memo(f).contains(QStringLiteral("\tバックアップ正常終了")));
        QVERIFY(f.dialogs.messages.isEmpty());
    }
};

QTEST_MAIN(RunTest)
#include "RunTest.moc"
