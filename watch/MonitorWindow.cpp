#include "MonitorWindow.h"

#include <utility>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include "BlockNotice.h"
#include "CatchUp.h"
#include "Clock.h"
#include "DesktopNotices.h"
#include "Dialogs.h"
#include "FileSystem.h"
#include "HandlerGuard.h"
#include "HelpViewer.h"
#include "LastRun.h"
#include "ProcessLauncher.h"
#include "ProgramFolders.h"
#include "RunLog.h"
#include "SettingsFileWatch.h"
#include "SettingsStore.h"
#include "TaskTray.h"

namespace velko {

const char* const kApplicationTitle = "VelkoBauck監視";
const char* const kStartFailedMessage = "Backup設定画面が起動できません";
const char* const kVersionMessage = "VelkoBackup ver0.80b\n\nNAME: Darnef\nDATE: 01/05/23";

TForm1::TForm1(const Clock& clock, Dialogs& dialogs, NotifyShell& shell, DesktopNotices& notices,
               ProcessLauncher& launcher, std::string exeFolder)
    : ExeFolder(std::move(exeFolder)),
      Schedule(clock, [this] { return IsExistingFile(SettingsFile()); }),
      folders_(LocateProgramFolders(ExeFolder)),
      settingsFile_(SettingsFilePath(folders_.SettingsFolder)),
      clock_(clock),
      dialogs_(dialogs),
      notices_(notices),
      launcher_(launcher) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));

    PopupMenuR = new QMenu(this);
    PopupMenuR->setObjectName(QStringLiteral("PopupMenuR"));
    PopBackup = PopupMenuR->addAction(QStringLiteral("Backup設定(&B)"));
    PopupMenuR->addSeparator();  // N2
    PopHelp = PopupMenuR->addAction(QStringLiteral("ヘルプ(&H)"));
    PopVer = PopupMenuR->addAction(QStringLiteral("バージョン(&V)"));
    PopupMenuR->addSeparator();  // N1
    PopExit = PopupMenuR->addAction(QStringLiteral("終了(&C)"));
    // A menu command runs after the icon message that opened the menu has been
    // handled, so that the icon keeps answering while a command waits.
    connect(PopBackup, &QAction::triggered, this, &TForm1::PopBackupClick, Qt::QueuedConnection);
    connect(PopHelp, &QAction::triggered, this, &TForm1::PopHelpClick, Qt::QueuedConnection);
    connect(PopVer, &QAction::triggered, this, &TForm1::PopVerClick, Qt::QueuedConnection);
    connect(PopExit, &QAction::triggered, this, &TForm1::PopExitClick, Qt::QueuedConnection);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    // The icon shows at once, with its first tip until the schedule replaces it.
    TaskTray1 = new TTaskTray(this, shell);
    TaskTray1->SetPopupMenuR(PopupMenuR);
    TaskTray1->SetTipString("本日はBackupしません");
    TaskTray1->SetIcon(QIcon(QStringLiteral(":/velkowatch.png")));
    TaskTray1->SetIconID(1);
    TaskTray1->SetRegistered(true);
    TaskTray1->OnDblClick = [this](TTaskTray* sender, Qt::MouseButton button) {
        TaskTray1DblClick(sender, button);
    };
    // A failure notice leads to the settings, as the icon's double click does.
    TaskTray1->OnBalloonClick = [this](TTaskTray*) { PopBackupClick(); };
    TaskTray1->Loaded();
    // The settings window waits in an event loop of its own: it must not open
    // inside the bus's delivery of the click.
    notices_.OnActivated = [form = QPointer<TForm1>(this)] {
        QMetaObject::invokeMethod(
            form, [form] { form->PopBackupClick(); }, Qt::QueuedConnection);
    };

    FormCreate();
    new SettingsFileWatch(SettingsFile(), [this] { SettingsFileChanged(); }, this);
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    GuardHandler(dialogs_, [this] {
        Schedule.Armed = false;
        LoadSchedule();
        ComputeNextRun();
        PlanCatchUp();
        Timer1->start();
    });
}

void TForm1::PlanCatchUp() {
    const DateTime now = clock_.Now();
    const std::optional<std::time_t> saved = ModificationTime(SettingsFile());
    const StartFacts facts{now, NewestLoggedRunStart(folders_.LogFolder, now),
                           saved ? std::optional<DateTime>(FromUnixTime(*saved)) : std::nullopt};
    if (!MissedRun(Schedule.Settings, facts)) return;
    CatchUpTime = now + kCatchUpDelay;
    TaskTray1->SetTipString(kCatchUpTip);
}

void TForm1::Timer1Timer() {
    GuardHandler(dialogs_, [this] {
        // NextRunTime is a whole minute: the start comes at the first tick after
        // it, also the first tick after the computer wakes from a pause.
        const DateTime now = clock_.Now();
        const bool scheduled = Schedule.Armed && now > Schedule.NextRunTime;
        const bool catchUp = CatchUpTime && now > *CatchUpTime;
        if (scheduled || catchUp) StartUnattendedRun();
    });
}

void TForm1::StartUnattendedRun() {
    // One run makes up for the missed one too: a scheduled run that comes
    // before the catch-up replaces it.
    CatchUpTime.reset();
    Schedule.Armed = false;
    Timer1->stop();
    const DateTime started = clock_.Now();
    // The run is not waited for; its end is reported to the form, if the
    // form is still there.
    const QPointer<TForm1> form(this);
    const auto ended = [form, started](const ProcessEnd& end) {
        if (form) form->UnattendedRunEnded(end, started);
    };
    if (!launcher_.Start(BackupProgram(), {"/AUTO"}, ended)) {
        // The timer stays off: no further scheduled starts until the monitor restarts.
        dialogs_.ShowMessage(QString::fromUtf8(kStartFailedMessage));
        return;
    }
    // The new plan only takes a minute later than the present one, so the
    // same run is never started twice.
    LoadSchedule();
    ComputeNextRun();
    Timer1->start();
}

void TForm1::PopBackupClick() {
    GuardHandler(dialogs_, [this] {
        // Without arguments the backup tool opens its settings window; the icon,
        // the timer and the menu keep working while it is open.
        if (!launcher_.StartAndWait(BackupProgram(), {})) {
            dialogs_.ShowMessage(QString::fromUtf8(kStartFailedMessage));
            return;
        }
        LoadSchedule();
        ComputeNextRun();
    });
}

void TForm1::SettingsFileChanged() {
    GuardHandler(dialogs_, [this] {
        // Settings saved since the missed run did not ask for it.
        CatchUpTime.reset();
        LoadSchedule();
        ComputeNextRun();
    });
}

void TForm1::UnattendedRunEnded(const ProcessEnd& end, DateTime started) {
    if (end.Succeeded()) return;
    GuardHandler(dialogs_, [this, started] {
        RunLog log;
        log.LoadLog(MonthLogFile(folders_.LogFolder, started));
        const std::string notice = FailureNotice(log.Lines(), started);
        // Where no notification service takes it, the icon's balloon tells it.
        notices_.Notify(kApplicationTitle, notice, [form = QPointer<TForm1>(this), notice] {
            if (form) form->TaskTray1->ShowBalloon(kApplicationTitle, notice);
        });
    });
}

void TForm1::TaskTray1DblClick(TTaskTray*, Qt::MouseButton) {
    PopBackupClick();
}

void TForm1::PopHelpClick() {
    ShowHelpContents(QString::fromStdString(FindHelpFile(ExeFolder, "VelkoBackup.HLP")), this);
}

void TForm1::PopVerClick() {
    dialogs_.ShowMessage(QString::fromUtf8(kVersionMessage));
}

void TForm1::PopExitClick() {
    // Inside the wait for the settings window the program ends once that wait is over.
    QApplication::quit();
}

void TForm1::LoadSchedule() {
    Schedule.Settings = ReadMonitorSettings(SettingsFile());
}

void TForm1::ComputeNextRun() {
    try {
        const std::string tip = Schedule.ComputeNextRun();
        TaskTray1->SetTipString(CatchUpTime ? kCatchUpTip : tip);
    } catch (const EConvertError&) {
        planFailed_ = true;
        throw;
    }
    // A hand-edited time that is no time stopped the timer; the first good plan
    // after it, whatever asked for it, starts scheduling again.
    if (std::exchange(planFailed_, false)) Timer1->start();
}

std::string TForm1::BackupProgram() const {
    return ExeFolder + "VelkoBackup";
}

}  // namespace velko
