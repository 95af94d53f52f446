// VelkoWatch: the schedule monitor. It has no window of its own, only the icon
// in the notification area, and starts the unattended backup at each scheduled
// minute.

#include <QApplication>

#include "Clock.h"
#include "Dialogs.h"
#include "DisplayFallback.h"
#include "ExeFolder.h"
#include "FreedesktopNotices.h"
#include "MonitorWindow.h"
#include "ProgramFolders.h"
#include "QtProcessLauncher.h"
#include "SettingsStore.h"
#include "SingleInstance.h"
#include "SystemTrayShell.h"

int main(int argc, char* argv[]) {
    const std::string exeFolder = velko::ExeFolder();
    const velko::ProgramFolders folders = velko::LocateProgramFolders(exeFolder);
    if (!velko::TakeSingleInstanceLock(velko::SettingsFilePath(folders.SettingsFolder))) return 0;
    // Without a usable display the schedule still runs.
    velko::ChooseDisplayPlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromUtf8(velko::kApplicationTitle));
    QApplication::setQuitOnLastWindowClosed(false);

    velko::SystemClock clock;
    velko::MessageBoxDialogs dialogs;
    velko::SystemTrayShell shell;
    velko::FreedesktopNotices notices(QStringLiteral("VelkoWatch"),
                                      QIcon(QStringLiteral(":/velkowatch.png")));
    velko::QtProcessLauncher launcher;
    velko::TForm1 form(clock, dialogs, shell, notices, launcher, exeFolder);
    return QApplication::exec();
}
