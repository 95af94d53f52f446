#include "SettingsFileWatch.h"

#include <QtTest>

#include "TempFolder.h"

using namespace velko;

class SettingsFileWatchTest : public QObject {
    Q_OBJECT

private slots:
    // A user's configuration folder is made by the first save: the file is
    // seen in it all the same, and once for its writes.
    void fileInAFolderMadeLater() {
        TempFolder scratch;
        int changes = 0;
        SettingsFileWatch watch(scratch.Path() + "config/VelkoBackup/VelkoBackup.INI",
                                [&changes] { ++changes; }, nullptr);
        scratch.Write("config/VelkoBackup/VelkoBackup.INI", "[Backup]\n");
        QTRY_COMPARE_WITH_TIMEOUT(changes, 1, 2000);
        scratch.Write("config/VelkoBackup/VelkoBackup.INI", "[Backup]\nGO_RND=1\n");
        QTRY_COMPARE_WITH_TIMEOUT(changes, 2, 2000);
        scratch.Write("config/VelkoBackup/other", "not the settings");
        QTest::qWait(600);
        QCOMPARE(changes, 2);
    }
};

QTEST_GUILESS_MAIN(SettingsFileWatchTest)
#include "SettingsFileWatchTest.moc"
