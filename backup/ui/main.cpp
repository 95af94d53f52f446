// VelkoBackup: without arguments the settings window; with exactly "/AUTO" one
// unattended backup, then the end. The unattended run exits with its outcome:
// 0 done, 1 failed or aborted, 2 refused; the window mode exits 0 (1 when a
// signal stopped its run).
//
// The program itself holds no window: a run started where nothing can be
// shown (cron, a timer) loads neither Qt's widgets nor a display platform,
// and starts in a few milliseconds. The windows come from a module beside the
// program, loaded only when there is a display.

#include <dlfcn.h>

#include <cstdio>
#include <optional>

#include <QCoreApplication>

#include "ArchiverBinding.h"
#include "BackupRun.h"
#include "Clock.h"
#include "DisplayNamed.h"
#include "ExeFolder.h"
#include "OpenFileLimit.h"
#include "WindowedMain.h"
#include "WindowlessRun.h"

namespace {

// Without a display: a core application only, no window and no platform plugin.
int RunUnattendedWithoutWindows(int& argc, char** argv, velko::ArchiverBinding& archiver,
                                const velko::Clock& clock) {
    QCoreApplication application(argc, argv);
    return static_cast<int>(velko::RunWithoutWindows(velko::ExeFolder(), clock, archiver));
}

// Nothing when the windows module cannot be loaded.
std::optional<int> RunWithWindows(int& argc, char** argv, bool autoMode, velko::ArchiverBinding& archiver,
                                  const velko::Clock& clock) {
    const std::string module = velko::ExeFolder() + kWindowsModule;
    // Never unloaded: Qt keeps handlers in it until the program ends.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto entry =
        handle ? reinterpret_cast<VelkoBackupWithWindowsEntry>(dlsym(handle, "VelkoBackupWithWindows")) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "VelkoBackup: the windows cannot be loaded: %s\n", dlerror());
        return std::nullopt;
    }
    return entry(&argc, argv, autoMode, &archiver, &clock);
}

}  // namespace

int main(int argc, char* argv[]) {
    // Decided before Qt takes its own options out of the command line.
    const bool autoMode = velko::IsAutoCommandLine(argc, argv);
    velko::RaiseOpenFileLimit();
    velko::ArchiverBinding archiver;
    velko::SystemClock clock;

    if (autoMode && !velko::DisplayNamed()) return RunUnattendedWithoutWindows(argc, argv, archiver, clock);
    if (const std::optional<int> outcome = RunWithWindows(argc, argv, autoMode, archiver, clock)) return *outcome;
    // A scheduled backup still runs when its windows cannot be shown.
    if (autoMode) return RunUnattendedWithoutWindows(argc, argv, archiver, clock);
    return static_cast<int>(velko::RunOutcome::Refused);
}
