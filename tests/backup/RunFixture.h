#pragma once
// A program folder, a destination and a source in a scratch folder, with the
// run wired to fake windows.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ArchiverBinding.h"
#include "BackupRun.h"
#include "FakeWindows.h"
#include "RunLog.h"
#include "ScriptedClock.h"
#include "TempFolder.h"

namespace velko {

class RunFixture {
public:
    RunFixture() {
        programFolder = temp.MakeFolder("program");
        destination = temp.MakeFolder("backup");
        source = temp.MakeFolder("data/Docs");
        temp.Write("data/Docs/a.txt", "alpha");
        window.settings.Destination = destination;
        window.settings.Sources[0] = source;
    }

    // Makes the run with the clock readings it will take, in order: the window's
    // creation, the start moment, the backup moment, the end moment.
    BackupRun& Start(std::vector<DateTime> readings, bool autoMode = true) {
        clock = std::make_unique<ScriptedClock>(std::move(readings));
        run = std::make_unique<BackupRun>(window, progress, log, archiver, *clock, programFolder,
                                          autoMode);
        run->PrepareLog();
        run->RecordArchiver();
        return *run;
    }

    // The whole frame with the job between its halves, on this thread;
    // onSession sees the session before the job runs.
    RunOutcome Execute(bool nullSender = true, const std::function<void(RunSession&)>& onSession = {}) {
        std::optional<RunSession> session = run->BeginRun(nullSender);
        if (!session) return RunOutcome::Refused;
        if (onSession) onSession(*session);
        const bool done = run->MakeJob(*session, observer)->MakeBackup();
        return run->EndRun(std::move(*session), done);
    }

    TempFolder temp;
    std::string programFolder;
    std::string destination;
    std::string source;
    FakeToolWindow window;
    FakeProgressView progress;
    RunLog log;
    CountingObserver observer{log, progress};
    ArchiverBinding archiver{"libvelko-no-such-archiver.so"};
    std::unique_ptr<ScriptedClock> clock;
    std::unique_ptr<BackupRun> run;
};

}  // namespace velko
