#pragma once
// The monitor's form: never shown, it carries the notification-area icon with
// its menu and the one-second timer that starts the unattended backup when the
// next run has come. The backup tool is met only by starting its program file
// beside the monitor and through the settings file.

#include <string>

#include <QWidget>

#include "MonitorSchedule.h"

class QAction;
class QMenu;
class QTimer;

namespace velko {

class Clock;
class Dialogs;
class NotifyShell;
class ProcessLauncher;
class TTaskTray;

extern const char* const kStartFailedMessage;  // "Backup設定画面が起動できません"
extern const char* const kVersionMessage;

class TForm1 final : public QWidget {
public:
    // Builds the components, shows the icon and runs FormCreate. exeFolder ends in "/".
    TForm1(const Clock& clock, Dialogs& dialogs, NotifyShell& shell, ProcessLauncher& launcher,
           std::string exeFolder);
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

    void FormCreate();
    void Timer1Timer();
    void PopBackupClick();
    void TaskTray1DblClick(TTaskTray* sender, Qt::MouseButton button);
    void PopHelpClick();
    void PopVerClick();
    void PopExitClick();

private:
    void LoadSchedule();
    void ComputeNextRun();
    std::string BackupProgram() const;

    const Clock& clock_;
    Dialogs& dialogs_;
    ProcessLauncher& launcher_;
};

}  // namespace velko
