#pragma once
// The monitor's form: never shown, it carries the notification-area icon with
// its menu and the one-second timer that starts the unattended backup when the
// next run has come. The backup tool is met only by starting its program file
// beside the monitor, through the settings file, which the monitor follows
// wherever it is saved from, and through the run log, from which a notice
// tells why an unattended run failed. A run missed while the monitor was not
// running is made once, soon after its start.

#include <optional>
#include <string>

#include <QWidget>

#include "DateTime.h"
#include "MonitorSchedule.h"
#include "ProgramFolders.h"

class QAction;
class QMenu;
class QTimer;

namespace velko {

class Clock;
class DesktopNotices;
class Dialogs;
class NotifyShell;
class ProcessLauncher;
class TTaskTray;
struct ProcessEnd;

extern const char* const kApplicationTitle;    // "VelkoBauck監視"
extern const char* const kStartFailedMessage;  // "Backup設定画面が起動できません"
extern const char* const kVersionMessage;

class TForm1 final : public QWidget {
public:
    // Builds the components, shows the icon and runs FormCreate. exeFolder ends in "/".
    TForm1(const Clock& clock, Dialogs& dialogs, NotifyShell& shell, DesktopNotices& notices,
           ProcessLauncher& launcher, std::string exeFolder);
    ~TForm1() override;

    TTaskTray* TaskTray1;
    QMenu* PopupMenuR;
    QAction* PopBackup;
    QAction* PopHelp;
    QAction* PopVer;
    QAction* PopExit;
    QTimer* Timer1;

    std::string ExeFolder;
    MonitorSchedule Schedule;  // with Armed and NextRunTime
    // When the run missed before the start is made; none when there is none to make.
    std::optional<DateTime> CatchUpTime;

    void FormCreate();
    void Timer1Timer();
    void PopBackupClick();
    void TaskTray1DblClick(TTaskTray* sender, Qt::MouseButton button);
    void PopHelpClick();
    void PopVerClick();
    void PopExitClick();
    // The settings file appeared, changed or was replaced.
    void SettingsFileChanged();

private:
    void LoadSchedule();
    void ComputeNextRun();
    // At the start: a scheduled run missed since the last one is made soon.
    void PlanCatchUp();
    void StartUnattendedRun();
    // Beside the program or in the user's folders, as the backup tool decides.
    const std::string& SettingsFile() const { return settingsFile_; }
    std::string BackupProgram() const;
    void UnattendedRunEnded(const ProcessEnd& end, DateTime started);

    // Decided once, at the start: the settings file watched and the log read
    // stay the same for the monitor's life.
    const ProgramFolders folders_;
    const std::string settingsFile_;
    const Clock& clock_;
    Dialogs& dialogs_;
    DesktopNotices& notices_;
    ProcessLauncher& launcher_;
    // The last plan stopped on a time text that is no time, and with it the timer.
    bool planFailed_ = false;
};

}  // namespace velko
