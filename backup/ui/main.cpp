// VelkoBackup: without arguments the settings window; with exactly "/AUTO" one
// unattended backup, then the end. Exit status 0 in every orderly end.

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

int main(int argc, char* argv[]) {
    // A run started by a scheduler may find no display, or one that is gone.
    velko::ChooseDisplayPlatform();
    // Decided before Qt takes its own options out of the command line.
    const bool autoMode = velko::IsAutoCommandLine(argc, argv);

    velko::ArchiverBinding archiver;
    QApplication application(argc, argv);
    velko::SetApplicationTitle(QStringLiteral("VelkoBackup"));

    velko::SystemClock clock;
    // An unattended run must never wait for a person, not even for an error box.
    velko::MessageBoxDialogs boxes;
    velko::UnattendedDialogs unattended;
    velko::Dialogs& dialogs = autoMode ? static_cast<velko::Dialogs&>(unattended) : boxes;
    velko::TForm3 progress(clock);
    velko::TForm2 settings(velko::ExeFolder(), autoMode, clock, dialogs, archiver, progress);

    if (autoMode) {
        settings.showMinimized();
        settings.BtnExecClick(nullptr);
        return 0;
    }
    settings.show();
    QApplication::exec();
    return 0;
}
