#pragma once
// What the frame of a run and the save need from the settings window: its
// settings, its pages and focus, its message box, and its locking while a job
// runs. An unattended run without a display has no window: it uses a stand-in
// that holds the saved settings.

#include <cstdint>
#include <string>

#include "BackupSettings.h"
#include "SettingsCheck.h"

namespace velko {

class ToolWindow {
public:
    virtual ~ToolWindow() = default;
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
