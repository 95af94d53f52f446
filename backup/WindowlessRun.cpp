#include "WindowlessRun.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <cerrno>
#include <cstdint>
#include <thread>

#include "JobObserver.h"
#include "ProgramFolders.h"
#include "RunLog.h"
#include "SettingsStore.h"
#include "StopSignals.h"
#include "UniqueFd.h"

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

// The job runs on a thread of its own while this one waits for its end or for
// a signal to stop it; the log is touched by one of them at a time.
bool RunJob(BackupJob& job, RunSession& session, StopSignals& stopSignals) {
    const UniqueFd finished(eventfd(0, EFD_CLOEXEC));
    bool done = false;
    std::thread worker([&] {
        done = job.MakeBackup();
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(finished.Get(), &one, sizeof one);
    });
    pollfd waits[] = {{finished.Get(), POLLIN, 0}, {stopSignals.ReadFd(), POLLIN, 0}};
    while (!(waits[0].revents & POLLIN)) {
        if (poll(waits, 2, -1) < 0 && errno != EINTR) break;
        if ((waits[1].revents & POLLIN) && stopSignals.Take()) session.RequestStop();
    }
    worker.join();
    return done;
}

}  // namespace

RunOutcome RunWithoutWindows(const std::string& exeFolder, const Clock& clock, ArchiverBinding& archiver) {
    SavedSettings window(ReadToolSettings(SettingsFilePath(LocateProgramFolders(exeFolder).SettingsFolder)));
    RunLog log;
    BackupRun run(window, window, log, archiver, clock, exeFolder, true);
    // As in the window's start sequence: without a log folder the archiver is
    // not even looked at.
    if (run.PrepareLog()) run.RecordArchiver();
    StopSignals stopSignals;
    std::optional<RunSession> session = run.BeginRun(true);
    if (!session) return RunOutcome::Refused;
    DirectObserver observer(log, window);
    const bool done = RunJob(*run.MakeJob(*session, observer), *session, stopSignals);
    return run.EndRun(std::move(*session), done);
}

}  // namespace velko
