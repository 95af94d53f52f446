#pragma once
// What the run and the settings check need from the settings window: its
// settings, its pages and focus, its message box, and its message loop.

#include <cstdint>
#include <string>

#include "BackupSettings.h"
#include "MessagePump.h"

namespace velko {

// The controls a failed check brings forward: the page first, then the focus.
enum class SettingsPlace {
    TimeGrid,     // page "日時", GridTime
    Destination,  // page "場所", EditTo
    SourceGrid,   // page "場所", EditFrom
};

class ToolWindow : public MessagePump {
public:
    // The settings as the controls hold them now.
    virtual BackupSettings GatherSettings() = 0;
    // Brings the page of a failed check to the front and focuses its control.
    virtual void ShowSettingsPlace(SettingsPlace place) = 0;
    // A modal message box with one OK button (interactive mode only).
    virtual void ShowMessage(const std::string& text) = 0;
    // Enables or disables the page control (and whatever must not start a
    // second run meanwhile).
    virtual void SetRunning(bool running) = 0;
    // The owner window handed to the archiver.
    virtual std::uintptr_t WindowHandle() = 0;
    // The settings file was written: the window clears SettingsChanged.
    virtual void SettingsSaved() = 0;
};

}  // namespace velko
