// The progress window on its own: its shape, the gauge, the elapsed time, the
// title percentage and the abort button.

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "DateTime.h"
#include "FakeClock.h"
#include "ProgressWindow.h"

using namespace velko;

class ProgressWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test: title tests change the display name and leave it changed, so each one
    // starts from the plain name.
    void init() { QApplication::setApplicationDisplayName(QStringLiteral("VelkoBackup")); }

    void aHiddenStayOnTopDialogWithoutCloseBox() {
        FakeClock clock(EncodeDateTime(2024, 3, 15, 12, 0, 0));
        TForm3 progress(clock);
        QCOMPARE(progress.windowTitle(), QStringLiteral("Backup 処理中"));
        QCOMPARE(progress.size(), QSize(349, 124));
        QVERIFY(progress.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(progress.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)));
        QVERIFY(!progress.isVisible());
        // Title progress stays off until a run asks for it through ShowProgress(true).
        QVERIFY(!progress.TitleProgress);
        QCOMPARE(progress.findChild<QLabel*>(QStringLiteral("LblFileAll"))->text(),
                 QStringLiteral("初期化中"));
    }

    // Positions beyond the maximum show as the maximum; a maximum of 0 keeps a
    // plain empty bar instead of a busy indicator.
    void theGaugeClampsAtItsMaximum_data() {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("laterMaximum");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // Two of three gives 66%: the percentage is cut down, not rounded to 67.
        QTest::newRow("within") << 3 << 2 << 3 << "66%"
                                << "VelkoBackup 66%";
        QTest::newRow("beyond the maximum") << 10 << 13 << 10 << "100%"
                                            << "VelkoBackup 100%";
        // Position 8 is set under maximum 10, then the maximum drops to 4; the bar shows 100%, not
        // 200%.
        QTest::newRow("maximum lowered below") << 10 << 8 << 4 << "100%"
                                               << "VelkoBackup 100%";
        QTest::newRow("maximum 0") << 0 << 5 << 0 << "0%"
                                   << "VelkoBackup 0%";
    }

    void theGaugeClampsAtItsMaximum() {
        QFETCH(int, maximum);
        QFETCH(int, position);
        QFETCH(int, laterMaximum);
        QFETCH(QString, text);
        QFETCH(QString, title);
        FakeClock clock(EncodeDateTime(2024, 3, 15, 12, 0, 0));
        TForm3 progress(clock);
        auto* gauge = progress.findChild<QProgressBar*>(QStringLiteral("Gauge"));

        // The unattended form of the window: the first tick already puts 0% into the application
        // title.
        progress.ShowProgress(true);
        progress.TimerTimer();
        QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("VelkoBackup 0%"));
        progress.SetGaugeMax(maximum);
        progress.SetGaugePosition(position);
        progress.SetGaugeMax(laterMaximum);
        progress.TimerTimer();

        // QProgressBar shows a busy indicator when minimum equals maximum, so even a maximum of 0
        // must leave the range non-empty.
        QVERIFY(gauge->maximum() > gauge->minimum());
        QCOMPARE(gauge->text(), text);
        QCOMPARE(QApplication::applicationDisplayName(), title);
        // Hiding leaves the last percentage in the title instead of restoring the plain name.
        progress.HideProgress();
        QCOMPARE(QApplication::applicationDisplayName(), title);
    }

    void aRunByTheButtonLeavesTheTitle() {
        FakeClock clock(EncodeDateTime(2024, 3, 15, 12, 0, 0));
        TForm3 progress(clock);
        // A run started by the button: ticks update the window but never the title.
        progress.ShowProgress(false);
        progress.SetGaugeMax(2);
        progress.SetGaugePosition(1);
        progress.TimerTimer();
        QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("VelkoBackup"));
        QVERIFY(progress.isVisible());
    }

    void theElapsedTimeRunsOnPastMidnight() {
        FakeClock clock(EncodeDateTime(2024, 3, 15, 23, 59, 50));
        TForm3 progress(clock);
        auto* timer = progress.findChild<QTimer*>(QStringLiteral("Timer"));
        progress.ShowProgress(false);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);

        // From 23:59:50 to 00:00:10 on the next day is 20 seconds, so the elapsed time must not
        // restart at midnight.
        clock.Set(EncodeDateTime(2024, 3, 16, 0, 0, 10));
        progress.TimerTimer();
        QCOMPARE(progress.findChild<QLabel*>(QStringLiteral("LblTimeAll"))->text(),
                 QStringLiteral("00:00:20"));

        progress.HideProgress();
        QVERIFY(!timer->isActive());
        QVERIFY(!progress.isVisible());
    }

    // The window goes; its timer stays until the run hides it for good.
    void theAbortButton() {
        FakeClock clock(EncodeDateTime(2024, 3, 15, 12, 0, 0));
        TForm3 progress(clock);
        QSignalSpy aborts(&progress, &TForm3::AbortClicked);
        progress.ShowProgress(false);

        // BitBtn1 is the abort button; one click must emit AbortClicked exactly once.
        QTest::mouseClick(progress.findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);

        QCOMPARE(aborts.count(), 1);
        QVERIFY(!progress.isVisible());
        QVERIFY(progress.findChild<QTimer*>(QStringLiteral("Timer"))->isActive());
    }
};

QTEST_MAIN(ProgressWindowTest)
#include "ProgressWindowTest.moc"
