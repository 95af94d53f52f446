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
#include "QtProcessLauncher.h"
#include "SingleInstance.h"
#include "SystemTrayShell.h"

int main(int argc, char* argv[]) {
    if (!velko::TakeSingleInstanceLock()) return 0;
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
    velko::TForm1 form(clock, dialogs, shell, notices, launcher, velko::ExeFolder());
    return QApplication::exec();
}
