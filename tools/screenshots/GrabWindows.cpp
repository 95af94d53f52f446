// Takes the README's pictures of the backup tool's windows: the four pages of
// the settings window and the progress window halfway through a copy run,
// from the real windows over a demo program folder, at a fixed moment.
//
//   velko_screenshots OUTPUT_FOLDER PROGRAM_FOLDER ARCHIVER_LIBRARY
//
// tools/screenshots.sh prepares the program folder and runs this under Xvfb.

#include <cstdio>

#include <QApplication>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>

#include "ArchiverBinding.h"
#include "DateTime.h"
#include "FakeClock.h"
#include "ProgressWindow.h"
#include "ScriptedDialogs.h"
#include "SettingsWindow.h"
#include "WindowStyle.h"

using namespace velko;

namespace {

bool Save(QWidget& window, const QString& file) {
    QApplication::processEvents();
    if (window.grab().save(file)) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER PROGRAM_FOLDER ARCHIVER_LIBRARY\n", argv[0]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    SetApplicationTitle(QStringLiteral("VelkoBackup"));

    FakeClock clock(EncodeDateTime(2024, 5, 23, 14, 7, 9));
    ScriptedDialogs dialogs;
    ArchiverBinding archiver(argv[3]);
    TForm3 progress(clock);
    TForm2 window(argv[2], false, clock, dialogs, archiver, progress);
    window.show();

    bool saved = true;
    auto* page = window.findChild<QTabWidget*>(QStringLiteral("Page"));
    for (const char* sheet : {"SheetTime", "SheetPath", "SheetArc", "SheetExclude"}) {
        page->setCurrentWidget(window.findChild<QWidget*>(QLatin1String(sheet)));
        saved &= Save(
            window, output + QStringLiteral("settings-%1.png").arg(QString::fromLatin1(sheet + 5).toLower()));
    }

    // The progress window once the copy is half done, a minute and a half in.
    auto* gauge = progress.findChild<QProgressBar*>(QStringLiteral("Gauge"));
    bool grabbed = false;
    QObject::connect(gauge, &QProgressBar::valueChanged, &progress, [&](int value) {
        if (grabbed || value * 2 < gauge->maximum()) return;
        grabbed = true;
        clock.Advance(Seconds(83));
        progress.TimerTimer();
        saved &= Save(progress, output + QStringLiteral("progress.png"));
    });
    QSignalSpy finished(&window, &TForm2::RunFinished);
    window.findChild<QToolButton*>(QStringLiteral("BtnExec"))->click();
    if (finished.isEmpty()) finished.wait(60000);
    if (!grabbed)
        std::fprintf(stderr, "the run never got halfway: %s\n", qPrintable(dialogs.messages.join('\n')));

    // The log page with the run just made.
    page->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("SheetLOG")));
    saved &= Save(window, output + QStringLiteral("settings-log.png"));
    return saved && grabbed ? 0 : 1;
}
