#include "MonitorWindow.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include <utime.h>

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QtTest>

#include "DateTime.h"
#include "DesktopNotices.h"
#include "FakeClock.h"
#include "ProcessLauncher.h"
#include "RecordingNotifyShell.h"
#include "ScriptedDialogs.h"
#include "TaskTray.h"
#include "TempFolder.h"

using namespace velko;

namespace {

// Records each start as "start <program> <arguments>" or "wait <program> <arguments>";
// the test ends the started programs.
class RecordingLauncher final : public ProcessLauncher {
public:
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               EndHandler onEnd) override {
        calls << Describe("start", program, arguments);
        if (starts) running.push_back(std::move(onEnd));
        return starts;
    }
    bool StartAndWait(const std::string& program,
                      const std::vector<std::string>& arguments) override {
        calls << Describe("wait", program, arguments);
        if (!starts) return false;
        if (duringWait) duringWait();
        return true;
    }

    void EndAll(const ProcessEnd& end) {
        for (const EndHandler& onEnd : std::exchange(running, {})) onEnd(end);
    }

    QStringList calls;
    std::vector<EndHandler> running;
    bool starts = true;
    std::function<void()> duringWait;  // what happens while the settings window is open

private:
    static QString Describe(const char* kind, const std::string& program,
                            const std::vector<std::string>& arguments) {
        QString text = QString::fromUtf8(kind) + " " + QString::fromStdString(program);
        for (const std::string& argument : arguments) text += " " + QString::fromStdString(argument);
        return text;
    }
};

// Records each notice as "title|text"; a notice not delivered goes the other way at once.
class RecordingNotices final : public DesktopNotices {
public:
    void Notify(const std::string& title, const std::string& text,
                std::function<void()> undelivered) override {
        calls << QString::fromStdString(title + "|" + text);
        if (!delivers) undelivered();
    }

    QStringList calls;
    bool delivers = true;
};

// Thursday 23 May 2024.
DateTime Thu(int hour, int minute, double second = 0) {
    return EncodeDateTime(2024, 5, 23, hour, minute, 0) + Seconds(second);
}

const char* const kEveryDayAt1000 =
    "[Backup]\nWEEK_MON=1\nWEEK_TUE=1\nWEEK_WED=1\nWEEK_THU=1\nWEEK_FRI=1\nWEEK_SAT=1\n"
    "WEEK_SUN=1\nGO_RND=1\nTIME00=1000\n";

const char* const kTimeThatIsNoTime = "[Backup]\nWEEK_THU=1\nGO_RND=1\nTIME00=2599\n";

const char* const kEveryDayAt0900And1800 =
    "[Backup]\nWEEK_MON=1\nWEEK_TUE=1\nWEEK_WED=1\nWEEK_THU=1\nWEEK_FRI=1\nWEEK_SAT=1\n"
    "WEEK_SUN=1\nGO_RND=1\nTIME00=0900\nTIME01=1800\n";

// The monitor in a program folder with a blank in its path, with fakes around it.
struct Monitor {
    explicit Monitor(const char* settings, DateTime now = Thu(8, 59, 30)) : clock(now) {
        folder = scratch.MakeFolder("Program Files");
        if (settings) WriteSettings(settings);
        form = std::make_unique<TForm1>(clock, dialogs, shell, notices, launcher, folder);
    }
    // The monitor as started at `now`, the settings saved long before, the
    // month's log holding `log`.
    static std::unique_ptr<Monitor> StartedLongAfterSave(const char* settings, DateTime now,
                                                         const char* log = nullptr) {
        auto monitor = std::make_unique<Monitor>(nullptr, now);
        monitor->form.reset();
        monitor->WriteSettings(settings);
        if (log) monitor->scratch.Write("Program Files/log/2405.log", log);
        const utimbuf longAgo{86400, 86400};
        utime((monitor->folder + "VelkoBackup.INI").c_str(), &longAgo);
        monitor->form = std::make_unique<TForm1>(monitor->clock, monitor->dialogs, monitor->shell,
                                                 monitor->notices, monitor->launcher, monitor->folder);
        return monitor;
    }
    void WriteSettings(const char* settings) const {
        scratch.Write("Program Files/VelkoBackup.INI", settings);
    }
    // As the backup tool saves: a new file renamed into place.
    void ReplaceSettings(const char* settings) const {
        const std::string temporary = scratch.Write("Program Files/VelkoBackup.INI.new", settings);
        std::filesystem::rename(temporary, folder + "VelkoBackup.INI");
    }
    QStringList Balloons() const { return shell.calls.filter(QRegularExpression("^balloon ")); }
    std::string Tip() const { return form->TaskTray1->TipString(); }
    QString Program() const { return QString::fromStdString(folder + "VelkoBackup"); }
    void Send(unsigned message) { shell.window->WMTaskTray(form->TaskTray1->IconID(), message); }

    TempFolder scratch;
    std::string folder;
    FakeClock clock;
    ScriptedDialogs dialogs;
    RecordingNotifyShell shell;
    RecordingNotices notices;
    RecordingLauncher launcher;
    std::unique_ptr<TForm1> form;
};

}  // namespace

class MonitorWindowTest : public QObject {
    Q_OBJECT

private slots:
    void startUpShowsIconThenPlan() {
        Monitor monitor(kEveryDayAt0900And1800);
        QCOMPARE(monitor.shell.calls,
                 QStringList({"add 1 7 本日はBackupしません", "modify 1 7 本日はBackupしません",
                              "modify 1 7 09時 00分にBackupします"}));
        QVERIFY(monitor.form->Schedule.Armed);
        QVERIFY(monitor.form->Timer1->isActive());
        QCOMPARE(monitor.form->Timer1->interval(), 1000);
    }

    void dueRunStartsOnceAndReplans() {
        Monitor monitor(kEveryDayAt0900And1800);
        monitor.clock.Set(Thu(9, 0, 0));  // not later than the run's minute yet
        monitor.form->Timer1Timer();
        QVERIFY(monitor.launcher.calls.isEmpty());

        monitor.clock.Set(Thu(9, 0, 0.6));
        monitor.form->Timer1Timer();
        monitor.clock.Set(Thu(9, 0, 1.6));
        monitor.form->Timer1Timer();
        QCOMPARE(monitor.launcher.calls, QStringList({"start " + monitor.Program() + " /AUTO"}));
        QCOMPARE(monitor.Tip(), std::string("18時 00分にBackupします"));
        QVERIFY(monitor.form->Schedule.Armed);
        QVERIFY(monitor.form->Timer1->isActive());
    }

    // After a pause of the computer the missed run starts once, at the first tick.
    void wakingLateStartsOnce() {
        Monitor monitor(kEveryDayAt0900And1800);
        monitor.clock.Set(Thu(20, 15, 7));
        monitor.form->Timer1Timer();
        monitor.form->Timer1Timer();
        QCOMPARE(monitor.launcher.calls.size(), 1);
        QCOMPARE(monitor.Tip(), std::string("05/24(金) 09時 00分にBackupします"));
    }

    void failedStartShowsMessageOnceAndStops() {
        Monitor monitor(kEveryDayAt0900And1800);
        monitor.launcher.starts = false;
        monitor.clock.Set(Thu(9, 0, 1));
        monitor.form->Timer1Timer();
        monitor.clock.Set(Thu(9, 0, 2));
        monitor.form->Timer1Timer();
        QCOMPARE(monitor.dialogs.messages, QStringList({"Backup設定画面が起動できません"}));
        QCOMPARE(monitor.launcher.calls.size(), 1);
        QVERIFY(!monitor.form->Timer1->isActive());
    }

    // The settings window is waited for; the schedule saved meanwhile is planned.
    void settingsWindowThenReplans() {
        Monitor monitor(nullptr);
        QCOMPARE(monitor.Tip(), std::string("ERR: Backup可能な曜日がありません"));
        QVERIFY(!monitor.form->Schedule.Armed);
        monitor.launcher.duringWait = [&] { monitor.WriteSettings(kEveryDayAt0900And1800); };
        monitor.form->PopBackupClick();
        QCOMPARE(monitor.launcher.calls, QStringList({"wait " + monitor.Program()}));
        QCOMPARE(monitor.Tip(), std::string("09時 00分にBackupします"));
        QVERIFY(monitor.form->Schedule.Armed);
    }

    void failedSettingsStartShowsMessage() {
        Monitor monitor(kEveryDayAt0900And1800);
        monitor.launcher.starts = false;
        monitor.form->PopBackupClick();
        QCOMPARE(monitor.dialogs.messages, QStringList({"Backup設定画面が起動できません"}));
        QVERIFY(monitor.form->Timer1->isActive());
    }

    // A double click opens the settings window; while it is open the icon
    // ignores its mouse messages.
    void doubleClickOpensSettingsAndIconWaits() {
        Monitor monitor(kEveryDayAt0900And1800);
        monitor.launcher.duringWait = [&] { monitor.Send(WM_LBUTTONDBLCLK); };
        monitor.Send(WM_RBUTTONDBLCLK);
        QCOMPARE(monitor.launcher.calls, QStringList({"wait " + monitor.Program()}));
    }

    // A menu command runs after the icon message that opened the menu, so the
    // icon keeps answering while the settings window is open.
    void menuCommandLeavesIconWorking() {
        Monitor monitor(kEveryDayAt0900And1800);
        QMenu* menu = monitor.form->PopupMenuR;
        QStringList items;
        for (const QAction* item : menu->actions()) items << (item->isSeparator() ? "-" : item->text());
        QCOMPARE(items, QStringList({"Backup設定(&B)", "-", "ヘルプ(&H)", "バージョン(&V)", "-",
                                     "終了(&C)"}));

        connect(menu, &QMenu::aboutToShow, menu, [menu, &monitor] {
            QTimer::singleShot(0, menu, [menu, &monitor] {
                monitor.form->PopBackup->trigger();
                menu->close();
            });
        });
        int waits = 0;
        monitor.launcher.duringWait = [&] {
            if (++waits == 1) monitor.Send(WM_LBUTTONDBLCLK);
        };
        monitor.Send(WM_RBUTTONDOWN);
        QVERIFY(monitor.launcher.calls.isEmpty());
        QTRY_COMPARE(monitor.launcher.calls.size(), 2);
    }

    // A hand-edited time that is no time stops the start-up with the error box;
    // the timer never runs.
    void timeThatIsNoTimeStopsStartUp() {
        Monitor monitor(kTimeThatIsNoTime, Thu(8, 0));
        QCOMPARE(monitor.dialogs.errors,
                 QStringList({"'2024/05/23 25:99' は日付または時刻ではありません."}));
        QCOMPARE(monitor.Tip(), std::string("本日はBackupしません"));
        QVERIFY(!monitor.form->Schedule.Armed);
        QVERIFY(!monitor.form->Timer1->isActive());
    }

    // An unattended run that ends badly sends a notice with its outcome and
    // first reason from its block in the month's log; a good run sends none.
    void endOfUnattendedRun_data() {
        QTest::addColumn<QString>("log");
        QTest::addColumn<bool>("signalled");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("notice");
        const QString failedBlock =
            "START=24/05/23 09:00:01\r\n\t/src/a をコピーできません: Permission denied\r\n"
            "\tバックアップの作成に失敗しました\r\n\t処理時間=00:00:01\r\nEND=24/05/23 09:00:02\r\n";
        QTest::newRow("failed") << failedBlock << false << 1
                                << "VelkoBauck監視|バックアップの作成に失敗しました\n"
                                   "/src/a をコピーできません: Permission denied";
        QTest::newRow("killed, no block") << QString() << true << 9
                                          << "VelkoBauck監視|異常終了しました。";
        QTest::newRow("succeeded")
            << "START=24/05/23 09:00:01\r\n\tバックアップ正常終了\r\nEND=24/05/23 09:00:02\r\n"
            << false << 0 << QString();
    }
    void endOfUnattendedRun() {
        QFETCH(QString, log);
        QFETCH(bool, signalled);
        QFETCH(int, code);
        QFETCH(QString, notice);
        const QStringList expected = notice.isEmpty() ? QStringList() : QStringList{notice};
        for (const bool delivered : {true, false}) {
            Monitor monitor(kEveryDayAt0900And1800);
            monitor.notices.delivers = delivered;
            monitor.clock.Set(Thu(9, 0, 0.6));
            monitor.form->Timer1Timer();
            if (!log.isEmpty()) monitor.scratch.Write("Program Files/log/2405.log", log.toStdString());
            QVERIFY(monitor.notices.calls.isEmpty());  // not before the run has ended
            monitor.launcher.EndAll({signalled, code});
            QCOMPARE(monitor.notices.calls, expected);
            // The balloon only where no notification service took the notice.
            QStringList balloons;
            if (!delivered && !notice.isEmpty()) balloons << "balloon 1 " + notice;
            QCOMPARE(monitor.Balloons(), balloons);
        }
    }

    // Choosing the notice opens the settings window, once the bus's delivery is over.
    void noticeOpensSettings() {
        Monitor monitor(kEveryDayAt0900And1800);
        monitor.notices.OnActivated();
        QVERIFY(monitor.launcher.calls.isEmpty());
        QTRY_COMPARE(monitor.launcher.calls, QStringList({"wait " + monitor.Program()}));
    }

    // A run missed before the start is made two minutes after it, once; the
    // tip tells it meanwhile. Which runs count as missed is the catch-up
    // rule's own test.
    void missedRunIsMadeSoonAfterTheStart() {
        const auto monitor = Monitor::StartedLongAfterSave(kEveryDayAt0900And1800, Thu(10, 0));
        QCOMPARE(monitor->Tip(), std::string("起動時に逃したBackupを実行します"));
        monitor->clock.Set(Thu(10, 1, 59.5));
        monitor->form->Timer1Timer();
        QVERIFY(monitor->launcher.calls.isEmpty());
        monitor->clock.Set(Thu(10, 2, 0.5));
        monitor->form->Timer1Timer();
        monitor->clock.Set(Thu(10, 2, 1.5));
        monitor->form->Timer1Timer();
        QCOMPARE(monitor->launcher.calls, QStringList({"start " + monitor->Program() + " /AUTO"}));
        QCOMPARE(monitor->Tip(), std::string("18時 00分にBackupします"));

        // Its failure is told as a scheduled run's is.
        monitor->launcher.EndAll({false, 1});
        QCOMPARE(monitor->notices.calls, QStringList({"VelkoBauck監視|異常終了しました。"}));
    }

    // Nothing missed: a run logged after the latest minute, or settings saved since.
    // (One monitor at a time: each takes the icon identifier 1.)
    void nothingMissedNothingMade() {
        {
            Monitor saved(kEveryDayAt0900And1800, Thu(10, 0));
            QCOMPARE(saved.Tip(), std::string("18時 00分にBackupします"));
        }
        const auto logged = Monitor::StartedLongAfterSave(
            kEveryDayAt0900And1800, Thu(10, 0),
            "START=24/05/23 09:00:01\r\n\tバックアップ正常終了\r\nEND=24/05/23 09:00:02\r\n");
        QVERIFY(!logged->form->CatchUpTime);
        QCOMPARE(logged->Tip(), std::string("18時 00分にBackupします"));
    }

    // Settings saved while the catch-up waits did not ask for the missed run;
    // a scheduled run that comes first makes up for it.
    void catchUpGivesWay() {
        {
            const auto resaved = Monitor::StartedLongAfterSave(kEveryDayAt0900And1800, Thu(10, 0));
            QVERIFY(resaved->form->CatchUpTime);
            resaved->ReplaceSettings(kEveryDayAt1000);
            QTRY_VERIFY_WITH_TIMEOUT(!resaved->form->CatchUpTime, 2000);
            QCOMPARE(resaved->Tip(), std::string("05/24(金) 10時 00分にBackupします"));
        }

        const auto overtaken = Monitor::StartedLongAfterSave(kEveryDayAt0900And1800, Thu(8, 59, 30));
        QCOMPARE(overtaken->Tip(), std::string("起動時に逃したBackupを実行します"));
        overtaken->clock.Set(Thu(9, 0, 0.5));
        overtaken->form->Timer1Timer();
        overtaken->clock.Set(Thu(9, 1, 31));
        overtaken->form->Timer1Timer();
        QCOMPARE(overtaken->launcher.calls.size(), 1);
        QCOMPARE(overtaken->Tip(), std::string("18時 00分にBackupします"));
    }

    // A click on the balloon opens the settings window, as the double click does.
    void balloonClickOpensSettings() {
        Monitor monitor(kEveryDayAt0900And1800);
        monitor.Send(NIN_BALLOONUSERCLICK);
        QCOMPARE(monitor.launcher.calls, QStringList({"wait " + monitor.Program()}));
    }

    // Saved from anywhere, the settings are planned anew within two seconds:
    // a monitor started without a file arms, a replaced file moves the plan.
    void followsTheSettingsFile() {
        Monitor monitor(nullptr);
        QVERIFY(!monitor.form->Schedule.Armed);
        monitor.ReplaceSettings(kEveryDayAt0900And1800);
        QTRY_COMPARE_WITH_TIMEOUT(monitor.Tip(), std::string("09時 00分にBackupします"), 2000);
        QVERIFY(monitor.form->Schedule.Armed);
        monitor.ReplaceSettings(kEveryDayAt1000);
        QTRY_COMPARE_WITH_TIMEOUT(monitor.Tip(), std::string("10時 00分にBackupします"), 2000);
        monitor.WriteSettings(kEveryDayAt0900And1800);  // written in place, as by an editor
        QTRY_COMPARE_WITH_TIMEOUT(monitor.Tip(), std::string("09時 00分にBackupします"), 2000);
    }

    // A time that is no time in a hand-edited file shows its error once for a
    // burst of writes; the monitor schedules again once the file is good.
    void badTimeStopsUntilTheFileIsGood() {
        Monitor monitor(kTimeThatIsNoTime, Thu(8, 0));
        QVERIFY(!monitor.form->Timer1->isActive());
        monitor.dialogs.errors.clear();
        for (int i = 0; i < 5; ++i) {
            monitor.ReplaceSettings(kTimeThatIsNoTime);
            QTest::qWait(50);
        }
        QTRY_COMPARE_WITH_TIMEOUT(monitor.dialogs.errors.size(), 1, 2000);
        QTest::qWait(600);
        QCOMPARE(monitor.dialogs.errors.size(), 1);
        QVERIFY(!monitor.form->Timer1->isActive());

        monitor.ReplaceSettings(kEveryDayAt0900And1800);
        QTRY_VERIFY_WITH_TIMEOUT(monitor.form->Timer1->isActive(), 2000);
        QVERIFY(monitor.form->Schedule.Armed);
        QCOMPARE(monitor.Tip(), std::string("09時 00分にBackupします"));
    }

    void versionBox() {
        Monitor monitor(kEveryDayAt0900And1800);
        monitor.form->PopVerClick();
        QCOMPARE(monitor.dialogs.messages,
                 QStringList({"VelkoBackup ver0.80b\n\nNAME: Darnef\nDATE: 01/05/23"}));
    }
};

QTEST_MAIN(MonitorWindowTest)
#include "MonitorWindowTest.moc"
