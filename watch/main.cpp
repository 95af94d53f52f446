// VelkoWatch: the schedule monitor. It has no window of its own, only the icon
// in the notification area, and starts the unattended backup at each scheduled
// minute.

#include <QApplication>

#include "Clock.h"
#include "Dialogs.h"
#include "ExeFolder.h"
#include "MonitorWindow.h"
#include "QtProcessLauncher.h"
#include "SingleInstance.h"
#include "SystemTrayShell.h"

int main(int argc, char* argv[]) {
    if (!velko::TakeSingleInstanceLock()) return 0;
    // Without a usable display (none at all, or one that is gone) Qt would abort;
    // the offscreen platform keeps the schedule running.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("VelkoBauck監視"));
    QApplication::setQuitOnLastWindowClosed(false);

    velko::SystemClock clock;
    velko::MessageBoxDialogs dialogs;
    velko::SystemTrayShell shell;
    velko::QtProcessLauncher launcher;
    velko::TForm1 form(clock, dialogs, shell, launcher, velko::ExeFolder());
    return QApplication::exec();
}
