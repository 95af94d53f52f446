#include "QtProcessLauncher.h"

#include <cerrno>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QTimer>
#include <QtTest>

#include "TempFolder.h"

using namespace velko;

namespace {

// A stand-in program in a folder with a blank in its name: it waits the given
// seconds, then writes each argument on a line of its own into "args" beside it.
std::string StandIn(const TempFolder& folder, const char* seconds = "0") {
    const std::string path = folder.MakeFolder("with blank") + "prog";
    folder.Write("with blank/prog", std::string("#!/bin/sh\nsleep ") + seconds +
                                         "\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done"
                                         " > \"$(dirname \"$0\")/args\"\n");
    chmod(path.c_str(), 0755);
    return path;
}

std::string ArgsWritten(const TempFolder& folder) {
    return ReadFile(folder.Path() + "with blank/args");
}

bool HasNoChildren() {
    int status = 0;
    return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

class ProcessLauncherTest : public QObject {
    Q_OBJECT

private slots:
    void startPassesArgumentsAsTheyAre() {
        TempFolder folder;
        QtProcessLauncher launcher;
        QVERIFY(launcher.Start(StandIn(folder), {"/AUTO", "x y;$HOME"}));
        QTRY_COMPARE(ArgsWritten(folder), std::string("[/AUTO]\n[x y;$HOME]\n"));
        QTRY_VERIFY(HasNoChildren());
    }

    void programThatCannotStart() {
        TempFolder folder;
        const std::string plain = folder.Write("plain", "not a program\n");
        QtProcessLauncher launcher;
        for (const std::string& program : {folder.Path() + "missing", plain}) {
            QVERIFY(!launcher.Start(program, {"/AUTO"}));
            QVERIFY(!launcher.StartAndWait(program, {}));
        }
    }

    // The wait returns when the program has ended; meanwhile timers tick, and
    // the wait sleeps instead of spinning.
    void startAndWaitKeepsEventsFlowing() {
        TempFolder folder;
        QtProcessLauncher launcher;
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(50);
        const double cpuBefore = CpuSeconds();
        QVERIFY(launcher.StartAndWait(StandIn(folder, "1"), {}));
        const double cpuUsed = CpuSeconds() - cpuBefore;
        QCOMPARE(ArgsWritten(folder), std::string(""));
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QVERIFY2(cpuUsed < 0.5, qPrintable(QString::number(cpuUsed)));
        QVERIFY(HasNoChildren());
    }

    // Asking the program to quit during the wait ends it only after the waited
    // program has ended, and the wait does not spin meanwhile.
    void quitDuringWaitTakesEffectAfterIt() {
        TempFolder folder;
        QtProcessLauncher launcher;
        bool waited = false;
        double cpuUsed = 0;
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(100, [] { QCoreApplication::quit(); });
            const double cpuBefore = CpuSeconds();
            waited = launcher.StartAndWait(StandIn(folder, "1"), {"settings"});
            cpuUsed = CpuSeconds() - cpuBefore;
        });
        QCoreApplication::exec();
        QVERIFY(waited);
        QCOMPARE(ArgsWritten(folder), std::string("[settings]\n"));
        QVERIFY2(cpuUsed < 0.5, qPrintable(QString::number(cpuUsed)));
    }
};

QTEST_GUILESS_MAIN(ProcessLauncherTest)
#include "ProcessLauncherTest.moc"
