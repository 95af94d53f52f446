#include "QtProcessLauncher.h"

#include <cerrno>
#include <optional>
#include <string>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QTimer>
#include <QtTest>

#include "TempFolder.h"

using namespace velko;

namespace {

// A stand-in program in a folder with a blank in its name: it waits the given
// seconds, writes each argument on a line of its own into "args" beside it,
// then runs the given shell command.
std::string StandIn(const TempFolder& folder, const char* seconds = "0",
                    const char* then = "exit 0") {
    const std::string path = folder.MakeFolder("with blank") + "prog";
    folder.Write("with blank/prog", std::string("#!/bin/sh\nsleep ") + seconds +
                                         "\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done"
                                         " > \"$(dirname \"$0\")/args\"\n" + then + "\n");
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

    // The end of a started program is reported from the event loop, with how
    // it ended; the program is reaped.
    void startReportsTheEnd_data() {
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("signalled");
        QTest::addColumn<int>("code");
        QTest::newRow("success") << "exit 0" << false << 0;
        QTest::newRow("failure") << "exit 1" << false << 1;
        QTest::newRow("refused") << "exit 2" << false << 2;
        QTest::newRow("killed") << "kill -KILL $$" << true << int(SIGKILL);
    }
    void startReportsTheEnd() {
        QFETCH(QString, then);
        QFETCH(bool, signalled);
        QFETCH(int, code);
        TempFolder folder;
        QtProcessLauncher launcher;
        std::optional<ProcessEnd> end;
        QVERIFY(launcher.Start(StandIn(folder, "0", then.toUtf8().constData()), {},
                               [&end](const ProcessEnd& e) { end = e; }));
        QVERIFY(!end);  // not waited for
        QTRY_VERIFY(end.has_value());
        QCOMPARE(end->Signalled, signalled);
        QCOMPARE(end->Code, code);
        QCOMPARE(end->Succeeded(), !signalled && code == 0);
        QVERIFY(HasNoChildren());
    }

    void programThatCannotStart() {
        TempFolder folder;
        const std::string plain = folder.Write("plain", "not a program\n");
        QtProcessLauncher launcher;
        for (const std::string& program : {folder.Path() + "missing", plain}) {
            bool reported = false;
            QVERIFY(!launcher.Start(program, {"/AUTO"}, [&](const ProcessEnd&) { reported = true; }));
            QVERIFY(!launcher.StartAndWait(program, {}));
            QCoreApplication::processEvents();
            QVERIFY(!reported);
        }
    }

    // The wait returns when the program has ended; meanwhile timers fire.
    void startAndWaitKeepsEventsFlowing() {
        TempFolder folder;
        QtProcessLauncher launcher;
        bool fired = false;
        QTimer::singleShot(100, [&] { fired = true; });
        QVERIFY(launcher.StartAndWait(StandIn(folder, "1"), {}));
        QCOMPARE(ArgsWritten(folder), std::string(""));
        QVERIFY(fired);
        QVERIFY(HasNoChildren());
    }

    // Asking the program to quit during the wait ends it only after the waited
    // program has ended.
    void quitDuringWaitTakesEffectAfterIt() {
        TempFolder folder;
        QtProcessLauncher launcher;
        bool waited = false;
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(100, [] { QCoreApplication::quit(); });
            waited = launcher.StartAndWait(StandIn(folder, "1"), {"settings"});
        });
        QCoreApplication::exec();
        QVERIFY(waited);
        QCOMPARE(ArgsWritten(folder), std::string("[settings]\n"));
    }
};

QTEST_GUILESS_MAIN(ProcessLauncherTest)
#include "ProcessLauncherTest.moc"
