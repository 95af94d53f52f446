#include "WindowlessRun.h"

#include "JobObserver.h"
#include "ProgramFolders.h"
#include "RunLog.h"
#include "SettingsStore.h"

namespace velko {
namespace {

// Stands in for the settings window: it holds the saved settings, and there is
// nothing to bring forward, lock or show.
class SavedSettings final : public ToolWindow, public ProgressView {
public:
    explicit SavedSettings(BackupSettings settings) : settings_(std::move(settings)) {}

    BackupSettings GatherSettings() override { return settings_; }
    void ShowSettingsPlace(SettingsPlace) override {}
    void ShowMessage(const std::string&) override {}
    void SetRunning(bool) override {}
    std::uintptr_t WindowHandle() override { return 0; }
    void SettingsSaved() override {}

    void ShowProgress(bool) override {}
    void HideProgress() override {}
    void ShowFileCount(int) override {}
    void SetGaugeMax(int) override {}
    void SetGaugePosition(int) override {}

private:
    const BackupSettings settings_;
};

}  // namespace

RunOutcome RunWithoutWindows(const std::string& exeFolder, const Clock& clock, ArchiverBinding& archiver) {
    SavedSettings window(ReadToolSettings(SettingsFilePath(LocateProgramFolders(exeFolder).SettingsFolder)));
    RunLog log;
    BackupRun run(window, window, log, archiver, clock, exeFolder, true);
    // As in the window's start sequence: without a log folder the archiver is
    // not even looked at.
    if (run.PrepareLog()) run.RecordArchiver();
    DirectObserver observer(log, window);
    return run.ExecuteBackup(true, observer);
}

}  // namespace velko
