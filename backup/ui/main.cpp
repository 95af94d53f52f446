// VelkoBackup: without arguments the settings window; with exactly "/AUTO" one
// unattended backup, then the end. The unattended run exits with its outcome:
// 0 done, 1 failed or aborted, 2 refused; the window mode exits 0.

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
#include "WindowlessRun.h"

namespace {

int Status(velko::RunOutcome outcome) {
    return static_cast<int>(outcome);
}

}  // namespace

int main(int argc, char* argv[]) {
    // Decided before Qt takes its own options out of the command line.
    const bool autoMode = velko::IsAutoCommandLine(argc, argv);
    velko::ArchiverBinding archiver;
    velko::SystemClock clock;

    // A run started by a scheduler where nothing can be shown builds no window
    // and loads no display platform.
    if (autoMode && !velko::DisplayNamed()) {
        QCoreApplication application(argc, argv);
        return Status(velko::RunWithoutWindows(velko::ExeFolder(), clock, archiver));
    }

    velko::ChooseDisplayPlatform();
    QApplication application(argc, argv);
    velko::SetApplicationTitle(QStringLiteral("VelkoBackup"));
    // A display named but gone: the same run without windows.
    if (autoMode && velko::DrawsOffScreen())
        return Status(velko::RunWithoutWindows(velko::ExeFolder(), clock, archiver));

    // An unattended run must never wait for a person, not even for an error box.
    velko::MessageBoxDialogs boxes;
    velko::UnattendedDialogs unattended;
    velko::Dialogs& dialogs = autoMode ? static_cast<velko::Dialogs&>(unattended) : boxes;
    velko::TForm3 progress(clock);
    velko::TForm2 settings(velko::ExeFolder(), autoMode, clock, dialogs, archiver, progress);

    if (autoMode) {
        QObject::connect(&settings, &velko::TForm2::RunFinished, &application,
                         [](int outcome) { QCoreApplication::exit(outcome); }, Qt::QueuedConnection);
        settings.showMinimized();
        settings.BtnExecClick(nullptr);
        return QApplication::exec();
    }
    settings.show();
    QApplication::exec();
    return 0;
}
