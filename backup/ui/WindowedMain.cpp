// The backup tool with its windows: the settings window, or an unattended run
// that shows itself minimised. A module of its own, which the program loads
// only when there is a display to show them on.

#include <QApplication>

#include "ArchiverBinding.h"
#include "BackupRun.h"
#include "Clock.h"
#include "Dialogs.h"
#include "DisplayFallback.h"
#include "ExeFolder.h"
#include "ProgressWindow.h"
#include "SettingsWindow.h"
#include "WindowStyle.h"
#include "WindowedMain.h"
#include "WindowlessRun.h"

extern "C" __attribute__((visibility("default"))) int VelkoBackupWithWindows(int* argc, char** argv,
                                                                             bool autoMode,
                                                                             velko::ArchiverBinding* archiver,
                                                                             const velko::Clock* clock) {
    using namespace velko;
    ChooseDisplayPlatform();
    QApplication application(*argc, argv);
    SetApplicationTitle(QStringLiteral("VelkoBackup"));
    // A display named but gone: the same run without windows.
    if (autoMode && DrawsOffScreen()) return static_cast<int>(RunWithoutWindows(ExeFolder(), *clock, *archiver));

    // An unattended run must never wait for a person, not even for an error box.
    MessageBoxDialogs boxes;
    UnattendedDialogs unattended;
    Dialogs& dialogs = autoMode ? static_cast<Dialogs&>(unattended) : boxes;
    TForm3 progress(*clock);
    TForm2 settings(ExeFolder(), autoMode, *clock, dialogs, *archiver, progress);

    if (autoMode) {
        QObject::connect(&settings, &TForm2::RunFinished, &application,
                         [](int outcome) { QCoreApplication::exit(outcome); }, Qt::QueuedConnection);
        settings.showMinimized();
        settings.BtnExecClick(nullptr);
        return QApplication::exec();
    }
    settings.show();
    // 0 once the window is closed; 1 when a signal stopped a run.
    return QApplication::exec();
}
