#pragma once
// The backup tool's two windows over a scratch program folder, a clock the test
// sets and dialogs the test answers.

#include <memory>
#include <string>

#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include "ArchiverBinding.h"
#include "DateTime.h"
#include "FakeClock.h"
#include "ProgressWindow.h"
#include "ScriptedDialogs.h"
#include "SettingsWindow.h"
#include "TempFolder.h"

namespace velko {

class ToolFixture {
public:
    explicit ToolFixture(DateTime now = EncodeDateTime(2024, 3, 15, 9, 29, 59),
                         const char* archiverLibrary = "libvelko-no-such-archiver.so")
        : clock(now), programFolder(temp.MakeFolder("program")), archiver(archiverLibrary) {}

    // The settings file the window will find, section line included.
    void WriteSettings(const std::string& keys) {
        temp.Write("program/VelkoBackup.INI", "[Backup]\n" + keys);
    }
    std::string SettingsFile() const { return programFolder + "VelkoBackup.INI"; }

    // Creates both windows as the program does, and shows the settings window.
    TForm2& Start(bool autoMode = false) {
        progress = std::make_unique<TForm3>(clock);
        window = std::make_unique<TForm2>(programFolder, autoMode, clock, dialogs, archiver, *progress);
        window->show();
        QApplication::setActiveWindow(window.get());
        return *window;
    }

    template <typename Control>
    Control* Find(const char* name) const {
        auto* control = window->findChild<Control*>(QLatin1String(name));
        if (!control) control = progress->findChild<Control*>(QLatin1String(name));
        return control;
    }
    QWidget* CurrentPage() const { return Find<QTabWidget>("Page")->currentWidget(); }

    // Brings the page that holds a control to the front, as the user does before using it.
    void ShowPageOf(const QWidget* control) const {
        auto* page = Find<QTabWidget>("Page");
        for (const QWidget* w = control; w; w = w->parentWidget())
            if (page->indexOf(w) >= 0) page->setCurrentIndex(page->indexOf(w));
    }

    TempFolder temp;
    FakeClock clock;
    std::string programFolder;
    ScriptedDialogs dialogs;
    ArchiverBinding archiver;
    std::unique_ptr<TForm3> progress;
    std::unique_ptr<TForm2> window;
};

}  // namespace velko
