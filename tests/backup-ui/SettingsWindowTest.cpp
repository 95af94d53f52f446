// The settings window: loading and gathering the settings, change tracking,
// the mode boxes, the pages' layout at the fixed size, the exit prompt, the
// small buttons and the error box.

#include <filesystem>
#include <functional>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QToolButton>

#include "CheckListBox.h"
#include "SettingsStore.h"
#include "StringGrid.h"
#include "ToolFixture.h"

using namespace velko;

using Action = std::function<void(ToolFixture&)>;
// Q_DECLARE_METATYPE lets QTest::addColumn and QFETCH carry a std::function, so each data row can
// hold a step that acts on the fixture.
Q_DECLARE_METATYPE(Action)

namespace {

// A control such as a grid or spin box passes focus to an inner child, such as a cell editor or
// line edit. So the control also counts as focused when the focus widget lies anywhere below it.
bool HasFocusIn(const QWidget* control) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

// Types into a grid cell as the user does: on its page, moving to the cell
// opens the cell editor.
void TypeIntoCell(ToolFixture& f, const char* grid, int row, const QString& text) {
    auto* cells = f.Find<StringGrid>(grid);
    f.ShowPageOf(cells);
    cells->setFocus();
    cells->setCurrentCell(row, 0);
    // The editor exists only once the grid has focus and its current cell is set, so the order of
    // the two calls before this one matters. If QVERIFY fails, it records the failure and returns
    // from this helper only.
    QWidget* editor = cells->indexWidget(cells->model()->index(row, 0));
    QVERIFY(editor);
    QTest::keyClicks(editor, text);
}

// Where a group box draws its title, in the box's own coordinates.
QRect TitleOf(const QGroupBox& box) {
    // The option is filled as the group box itself would fill it, so the style returns the same
    // label rectangle the box paints. The frame sub-control is included because the style places
    // the label relative to the frame.
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.textAlignment = box.alignment();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    return box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
}

// A valid settings file; returns its content as written.
std::string SavedSettings(ToolFixture& f) {
    // Only the destination key is written, and it names a folder that exists, so every other
    // setting takes its default. Tests keep the returned text to prove later that nothing was
    // written.
    f.WriteSettings("TO=" + f.temp.MakeFolder("backup") + "\n");
    return ReadFile(f.SettingsFile());
}

// Starts the window and changes a setting as the user does (keep 14 -> 15 days).
TForm2& StartAndChangeKeepDays(ToolFixture& f) {
    // With a fresh window the keep count is 14; one Up key makes it 15 and sets the change mark,
    // as a user edit does.
    TForm2& window = f.Start();
    QTest::keyClick(f.Find<QSpinBox>("SpinDel"), Qt::Key_Up);
    return window;
}

}  // namespace

// Qt Test runs each private slot as one test, and each slot ending in _data feeds rows to the test
// of the same name. Every test builds its own ToolFixture, so its scratch folder, clock, dialogs
// and windows never carry over to the next test.
class SettingsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void firstStartShowsTheDefaultsAndExitsWithoutAsking() {
        ToolFixture f;
        TForm2& window = f.Start();

        QCOMPARE(window.windowTitle(), QStringLiteral("起動日時設定"));
        // The size is fixed at 411 by 319. pagesHoldTheirControls checks the layout at this size.
        QCOMPARE(window.size(), QSize(411, 319));
        // None of the frame's buttons or its system menu are offered. The window is left through
        // SpeedButton1 and minimised through SpeedButton2, as later tests show.
        QVERIFY(!(window.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                                          Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint)));
        QCOMPARE(f.CurrentPage(), f.Find<QWidget>("SheetLOG"));
        for (const char* list : {"ListWeek", "ListDel"})
            for (int day = 0; day < 7; ++day) QVERIFY(f.Find<CheckListBox>(list)->Checked(day));
        QVERIFY(f.Find<QCheckBox>("ChkTime1")->isChecked());
        QVERIFY(!f.Find<QCheckBox>("ChkTime2")->isChecked());
        QCOMPARE(f.Find<StringGrid>("GridTime")->Cell(0), QStringLiteral("1200"));
        const std::pair<const char*, int> spins[] = {
            {"SpinSatH", 0}, {"SpinSatM", 0}, {"SpinSpan", 1}, {"SpinDel", 14}, {"SpinKill", 30}};
        for (const auto& [name, value] : spins) QCOMPARE(f.Find<QSpinBox>(name)->value(), value);
        for (const char* box : {"ChkLha", "ChkDel", "ChkKill"}) QVERIFY(!f.Find<QCheckBox>(box)->isChecked());
        for (const char* box : {"ChkCatchUp", "ChkLink"}) QVERIFY(f.Find<QCheckBox>(box)->isChecked());
        QVERIFY(f.Find<QCheckBox>("ChkLink")->isEnabled());
        QVERIFY(f.Find<QRadioButton>("RdoDelD")->isChecked());
        QVERIFY(f.Find<QRadioButton>("RdoKillD")->isChecked());
        QCOMPARE(f.Find<QLabel>("LblDel")->text(), QStringLiteral("日保持"));
        QCOMPARE(f.Find<QLabel>("LblKill")->text(), QStringLiteral("日保持"));
        // The label shows the fixture's clock, 2024-03-15 09:29:59, as month/day and time without
        // the year.
        QCOMPARE(f.Find<QLabel>("LblTime")->text(), QStringLiteral("03/15 09:29:59"));
        // The fixture binds a library name that does not exist, so the archiver is reported as not
        // found.
        QCOMPARE(f.Find<QLabel>("LblLhaVer")->text(), QStringLiteral("見つかりません "));
        QVERIFY(!window.SettingsChanged);
        QVERIFY(!window.Run().AutoMode);

        // With nothing changed, exit asks no question, hides the window and writes no settings
        // file, even though none existed before.
        f.Find<QToolButton>("SpeedButton1")->click();
        QVERIFY(f.dialogs.questions.isEmpty());
        QVERIFY(!window.isVisible());
        QVERIFY(!std::filesystem::exists(f.SettingsFile()));
    }

    // What the file holds arrives in the controls and comes back unchanged;
    // only the keep counts are held within 1..99. Loading leaves nothing changed.
    void settingsTravelFromTheFileThroughTheControls() {
        // The destination folder name has non-ASCII characters, so the path must survive the trip
        // through the controls unchanged.
        ToolFixture f;
        const std::string destination = f.temp.MakeFolder("バックアップ");
        f.WriteSettings(
            "WEEK_MON=0\nWEEK_SUN=0\nDEL_TUE=0\nGO_RND=0\nTIME00=0930\nTIME03=2115\n"
            "TIME_SH=7\nTIME_SM=45\nTIME_SS=3\nCATCHUP=0\nLHA_USE=1\nDEL_USE=1\nDEL_VAL=150\nDEL_MONTH=1\n"
            "KILL_USE=1\nKILL_VAL=0\nKILL_MONTH=0\nLINK_USE=0\nTO=" +
            destination + "\nFROM00=/home/u/写真\nFROM04=/srv/data\nEXCL00=*.o\nEXCL19=/home/*/.cache/\n");
        TForm2& window = f.Start();
        // EXCL19 lands in row 19, so the exclusion grid has at least 20 rows.
        QCOMPARE(f.Find<StringGrid>("GridExclude")->Cell(19), QStringLiteral("/home/*/.cache/"));

        QVERIFY(f.Find<QRadioButton>("RdoDelM")->isChecked());
        QVERIFY(!f.Find<QRadioButton>("RdoDelD")->isChecked());
        QCOMPARE(f.Find<QLabel>("LblDel")->text(), QStringLiteral("月保持"));
        QCOMPARE(f.Find<QLabel>("LblKill")->text(), QStringLiteral("日保持"));
        // DEL_VAL=150 is held to the top of the range, 99. KILL_VAL=0 is raised to 1 two lines
        // below.
        QCOMPARE(f.Find<QSpinBox>("SpinDel")->value(), 99);
        QCOMPARE(f.Find<QSpinBox>("SpinKill")->value(), 1);
        QVERIFY(f.Find<QCheckBox>("ChkTime2")->isChecked());
        QVERIFY(!f.Find<QCheckBox>("ChkCatchUp")->isChecked());
        QVERIFY(!f.Find<QCheckBox>("ChkLink")->isChecked());
        // LHA_USE=1 greys out the sharing box, and LINK_USE=0 leaves it unchecked.
        QVERIFY(!f.Find<QCheckBox>("ChkLink")->isEnabled());
        QVERIFY(!window.SettingsChanged);

        // The expected settings come straight from the file, with only the two held counts
        // replaced. Equality then proves that every other key comes back from the controls as it
        // was read.
        BackupSettings expected = ReadToolSettings(f.SettingsFile());
        expected.DeleteKeep = 99;
        expected.ForceDeleteKeep = 1;
        QVERIFY(window.GatherSettings() == expected);
    }

    void changeTracking_data() {
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("changed");

        // The user's own changes.
        QTest::newRow("a weekday's check mark") << Action([](ToolFixture& f) {
            auto* list = f.Find<CheckListBox>("ListWeek");
            // Every weekday starts checked, so Space on row 2 removes its mark.
            list->setCurrentRow(2);
            QTest::keyClick(list, Qt::Key_Space);
            QVERIFY(!list->Checked(2));
        }) << true;
        QTest::newRow("a typed time") << Action([](ToolFixture& f) {
            // Row 1 starts empty; only row 0 holds the default 1200.
            TypeIntoCell(f, "GridTime", 1, QStringLiteral("0930"));
            QCOMPARE(f.Find<StringGrid>("GridTime")->Cell(1), QStringLiteral("0930"));
        }) << true;
        QTest::newRow("a typed source")
            << Action([](ToolFixture& f) { TypeIntoCell(f, "EditFrom", 0, QStringLiteral("/data")); })
            << true;
        QTest::newRow("a typed exclusion")
            << Action([](ToolFixture& f) { TypeIntoCell(f, "GridExclude", 19, QStringLiteral("*.o")); })
            << true;
        QTest::newRow("a spin edit's arrow") << Action([](ToolFixture& f) {
            QTest::keyClick(f.Find<QSpinBox>("SpinSpan"), Qt::Key_Up);
            // SpinSpan starts at 1, so one Up key gives 2.
            QCOMPARE(f.Find<QSpinBox>("SpinSpan")->value(), 2);
        }) << true;
        QTest::newRow("a typed destination") << Action([](ToolFixture& f) {
            QTest::keyClicks(f.Find<QLineEdit>("EditTo"), QStringLiteral("/backup"));
        }) << true;
        QTest::newRow("the catch-up box")
            << Action([](ToolFixture& f) { f.Find<QCheckBox>("ChkCatchUp")->click(); }) << true;
        QTest::newRow("the archive box")
            << Action([](ToolFixture& f) { f.Find<QCheckBox>("ChkLha")->click(); }) << true;
        QTest::newRow("the sharing box")
            << Action([](ToolFixture& f) { f.Find<QCheckBox>("ChkLink")->click(); }) << true;
        QTest::newRow("the months button") << Action([](ToolFixture& f) {
            f.Find<QRadioButton>("RdoKillM")->click();
            QCOMPARE(f.Find<QLabel>("LblKill")->text(), QStringLiteral("月保持"));
        }) << true;

        // Changes the program makes: only spin edits, the destination, check
        // boxes and radio buttons report them, and only when a value changes.
        QTest::newRow("the same settings shown again")
            << Action([](ToolFixture& f) { f.window->ShowSettings(f.window->GatherSettings()); }) << false;
        // Days, times, sources and exclusions do differ here, yet a change made by the program in
        // these controls never sets the mark.
        QTest::newRow("other days, times and sources shown") << Action([](ToolFixture& f) {
            BackupSettings settings = f.window->GatherSettings();
            settings.BackupDays[0] = false;
            settings.DeleteDays[6] = false;
            settings.Times[3] = "0800";
            settings.Sources[1] = "/data";
            settings.Exclusions[4] = "cache/";
            f.window->ShowSettings(settings);
            QCOMPARE(f.Find<StringGrid>("GridTime")->Cell(3), QStringLiteral("0800"));
        }) << false;
        QTest::newRow("another destination shown") << Action([](ToolFixture& f) {
            BackupSettings settings = f.window->GatherSettings();
            settings.Destination = "/backup";
            f.window->ShowSettings(settings);
        }) << true;
        QTest::newRow("another keep count shown") << Action([](ToolFixture& f) {
            BackupSettings settings = f.window->GatherSettings();
            settings.ForceDeleteKeep = 60;
            f.window->ShowSettings(settings);
        }) << true;
        QTest::newRow("months shown") << Action([](ToolFixture& f) {
            BackupSettings settings = f.window->GatherSettings();
            settings.DeleteInMonths = true;
            f.window->ShowSettings(settings);
            QCOMPARE(f.Find<QLabel>("LblDel")->text(), QStringLiteral("月保持"));
        }) << true;
    }

    // Each row starts a fresh window, so the result reflects only that row's action.
    void changeTracking() {
        QFETCH(Action, action);
        QFETCH(bool, changed);
        ToolFixture f;
        f.Start();
        action(f);
        QCOMPARE(f.window->SettingsChanged, changed);
    }

    // The Tab key within each page; of two radio buttons it stops at the checked one.
    void focusOrder_data() {
        QTest::addColumn<QStringList>("order");
        QTest::newRow("日時") << QStringList{"ListWeek", "ListDel",  "GridTime", "ChkTime1",
                                             "SpinSatH", "SpinSatM", "SpinSpan", "ChkTime2",
                                             "ChkCatchUp"};
        // Of a radio pair, Tab stops only at the checked button. The test checks the delete months
        // button itself, so the delete pair stops at RdoDelM while the force-delete pair keeps its
        // default, RdoKillD.
        QTest::newRow("場所") << QStringList{"EditFrom", "EditTo"};
        QTest::newRow("保存") << QStringList{"ChkLha",  "ChkLink",  "ChkDel",  "SpinDel",
                                             "RdoDelM", "ChkKill",  "SpinKill", "RdoKillD"};
    }

    void focusOrder() {
        QFETCH(QStringList, order);
        ToolFixture f;
        f.Start();
        // Set before the walk, so the 保存 row expects RdoDelM and not RdoDelD.
        f.Find<QRadioButton>("RdoDelM")->setChecked(true);
        auto* first = f.Find<QWidget>(order.first().toUtf8().constData());
        f.ShowPageOf(first);
        first->setFocus();
        QStringList visited;
        for (int i = 0; i < order.size(); ++i) {
            QWidget* focus = QApplication::focusWidget();
            while (focus && !order.contains(focus->objectName())) focus = focus->parentWidget();
            visited << (focus ? focus->objectName() : QStringLiteral("?"));
            // The key goes to the widget that really holds focus; sending it to the named control
            // could move focus in a different way.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(visited, order);
    }

    // The exclusions have a page of their own after 保存; a pattern that
    // cannot be read is shown there, and nothing is saved.
    void exclusionPage() {
        ToolFixture f;
        const std::string before = SavedSettings(f);
        TForm2& window = f.Start();
        auto* page = f.Find<QTabWidget>("Page");
        QStringList tabs;
        for (int i = 0; i < page->count(); ++i) tabs << page->tabText(i);
        QCOMPARE(tabs, (QStringList{"日時", "場所", "保存", "除外", "LOG"}));

        TypeIntoCell(f, "GridExclude", 3, QStringLiteral("a//b"));
        // The LOG page is brought to the front before saving, so the test proves that the error
        // itself brings the exclusion page back.
        f.Find<QTabWidget>("Page")->setCurrentWidget(f.Find<QWidget>("SheetLOG"));
        f.Find<QToolButton>("BtnSet")->click();

        QCOMPARE(f.dialogs.messages,
                 QStringList{QStringLiteral("[a//b]除外パターンに誤りがあります（空のフォルダ名があります）。")});
        QCOMPARE(f.CurrentPage(), f.Find<QWidget>("SheetExclude"));
        QVERIFY(HasFocusIn(f.Find<QWidget>("GridExclude")));
        // Neither the bad pattern nor anything else reaches the file, and the change mark stays
        // set for a later save.
        QCOMPARE(ReadFile(f.SettingsFile()), before);
        QVERIFY(window.SettingsChanged);
    }

    // Sharing with the previous backup is for copies: the box is greyed out
    // while the archive box is checked, and what it shows is saved either way.
    void sharingBoxFollowsTheArchiveBoxAndKeepsItsMark() {
        ToolFixture f;
        SavedSettings(f);
        f.Start();
        auto* archive = f.Find<QCheckBox>("ChkLha");
        auto* share = f.Find<QCheckBox>("ChkLink");
        auto* save = f.Find<QToolButton>("BtnSet");

        // The sharing box starts checked, so this click clears it before the archive box greys it
        // out.
        share->click();
        archive->click();
        QVERIFY(!share->isEnabled());
        QVERIFY(!share->isChecked());
        save->click();
        // While greyed out, the box's unchecked state is what gets saved.
        QCOMPARE(ReadToolSettings(f.SettingsFile()).ShareUnchanged, false);

        archive->click();
        QVERIFY(share->isEnabled());
        // Once the archive box is cleared again the box is usable, and checking it saves true with
        // archiving off.
        share->click();
        save->click();
        QVERIFY(f.dialogs.messages.isEmpty());
        const BackupSettings saved = ReadToolSettings(f.SettingsFile());
        QVERIFY(saved.ShareUnchanged);
        QVERIFY(!saved.UseArchive);
    }

    // At the window's fixed size every control lies wholly within its group
    // and page, shows its whole text, and what it shows covers no other control.
    void pagesHoldTheirControls_data() {
        QTest::addColumn<QString>("sheet");
        // The LOG page is not checked.
        for (const char* sheet : {"SheetTime", "SheetPath", "SheetArc", "SheetExclude"})
            QTest::newRow(sheet) << QString::fromLatin1(sheet);
    }

    void pagesHoldTheirControls() {
        QFETCH(QString, sheet);
        ToolFixture f;
        f.Start();
        auto* page = f.Find<QWidget>(sheet.toLatin1().constData());
        f.ShowPageOf(page);
        QList<QPair<QString, QRect>> placed;
        for (QWidget* control : page->findChildren<QWidget*>()) {
            const QString name = control->objectName();
            // Unnamed widgets and Qt's own internal children, which have names starting with qt_,
            // are skipped. Only the form's named controls are measured.
            if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
            // The geometry is in the parent's coordinates, so it must lie inside the parent's own
            // rectangle.
            QVERIFY2(control->parentWidget()->rect().contains(control->geometry()), qPrintable(name));
            QRect shown(control->mapTo(page, QPoint(0, 0)), control->size());
            // Of a group box only its title counts: check boxes stand on its edge.
            if (const auto* box = qobject_cast<QGroupBox*>(control)) {
                // A group box without a title is neither checked nor recorded, so the controls
                // inside it can still be compared with everything else.
                if (box->title().trimmed().isEmpty()) continue;
                shown = TitleOf(*box).translated(shown.topLeft());
            }
            if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QLabel*>(control)) {
                // A button or label must be wide enough for its whole text. After that only the
                // text width counts, so empty space to its right can overlap a neighbour without
                // failing.
                QVERIFY2(control->sizeHint().width() <= control->width(), qPrintable(name));
                shown.setWidth(control->sizeHint().width());
            }
            // Each control is compared with every control recorded before it, so any overlapping
            // pair fails once, under the later name.
            for (const auto& [otherName, other] : placed)
                QVERIFY2(!shown.intersects(other), qPrintable(name + QLatin1String(" covers ") + otherName));
            placed.append({name, shown});
        }
    }

    void modeBoxesStayOpposite() {
        ToolFixture f;
        TForm2& window = f.Start();
        auto* fixed = f.Find<QCheckBox>("ChkTime1");
        auto* periodic = f.Find<QCheckBox>("ChkTime2");

        // By default the fixed-time box is checked, so checking the periodic box clears it.
        periodic->click();
        QVERIFY(periodic->isChecked());
        QVERIFY(!fixed->isChecked());
        QVERIFY(window.SettingsChanged);

        fixed->click();
        QVERIFY(fixed->isChecked());
        QVERIFY(!periodic->isChecked());
        // Unlike a radio pair, clearing the checked box checks the other one, so exactly one mode
        // stays on.
        fixed->click();
        QVERIFY(!fixed->isChecked());
        QVERIFY(periodic->isChecked());
    }

    void exitAsksToSaveChangedSettings_data() {
        QTest::addColumn<QString>("firstTime");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QStringList>("messages");

        // Each row is the answer to the save question, whether the window closes, whether the file
        // changes, and the messages shown.
        QTest::newRow("no") << QString() << false << true << false << QStringList();
        QTest::newRow("yes, settings fine") << QString() << true << true << true << QStringList();
        QTest::newRow("yes, a bad time") << QStringLiteral("2500") << true << false << false
                                         << QStringList{QStringLiteral("[2500]時間の設定に誤りがあります。")};
    }

    void exitAsksToSaveChangedSettings() {
        QFETCH(QString, firstTime);
        QFETCH(bool, answer);
        QFETCH(bool, closed);
        QFETCH(bool, written);
        QFETCH(QStringList, messages);
        ToolFixture f;
        const std::string before = SavedSettings(f);
        TForm2& window = StartAndChangeKeepDays(f);
        // The bad time is put in through ShowSettings. Times shown by the program do not set the
        // change mark, so the mark still comes only from the keep-days edit.
        if (!firstTime.isEmpty()) {
            BackupSettings settings = window.GatherSettings();
            settings.Times[0] = firstTime.toStdString();
            window.ShowSettings(settings);
        }
        // The scripted dialogs answer the save question with this value.
        f.dialogs.answers = {answer};

        f.Find<QToolButton>("SpeedButton1")->click();

        QCOMPARE(f.dialogs.questions,
                 QStringList{QStringLiteral("確認|設定が変更されてます。保存しますか?|はい(&Y)|いいえ(&N)")});
        QCOMPARE(f.dialogs.messages, messages);
        QCOMPARE(window.isVisible(), !closed);
        // Comparing with the text saved before start tells whether anything was written. The keep
        // count of 15 proves it was the changed settings.
        QCOMPARE(ReadFile(f.SettingsFile()) != before, written);
        if (written) QCOMPARE(ReadToolSettings(f.SettingsFile()).DeleteKeep, 15);
        if (!closed) {
            // A rejected time brings the 日時 page forward with focus in the time grid, and the
            // window stays open and still marked as changed.
            QCOMPARE(f.CurrentPage(), f.Find<QWidget>("SheetTime"));
            QVERIFY(HasFocusIn(f.Find<QWidget>("GridTime")));
            QVERIFY(window.SettingsChanged);
        }
    }

    void unattendedExitNeverAsks() {
        ToolFixture f;
        // Start(true) opens the window in unattended mode.
        TForm2& window = f.Start(true);
        QVERIFY(window.Run().AutoMode);
        QTest::keyClick(f.Find<QSpinBox>("SpinDel"), Qt::Key_Up);
        // The change is still marked, yet exit closes the window without asking.
        QVERIFY(window.SettingsChanged);
        f.Find<QToolButton>("SpeedButton1")->click();
        QVERIFY(f.dialogs.questions.isEmpty());
        QVERIFY(!window.isVisible());
    }

    // The error reaches the handler and shows in the error box; the window,
    // the change mark and the file stay as they were.
    void unwritableSettingsFileShowsTheErrorBox_data() {
        // All three buttons end in writing the settings file, so each must meet the same error.
        QTest::addColumn<QString>("button");
        QTest::newRow("save") << QStringLiteral("BtnSet");
        QTest::newRow("execute") << QStringLiteral("BtnExec");
        QTest::newRow("exit, yes") << QStringLiteral("SpeedButton1");
    }

    void unwritableSettingsFileShowsTheErrorBox() {
        QFETCH(QString, button);
        ToolFixture f;
        const std::string before = SavedSettings(f);
        TForm2& window = StartAndChangeKeepDays(f);
        // Read permission is removed only after start, so loading succeeds and only the write
        // fails.
        MakeUnwritable(f.SettingsFile());
        // This answers yes to the exit question, so the exit row also tries to write.
        f.dialogs.answers = {true};

        f.Find<QToolButton>(button.toUtf8().constData())->click();

        QCOMPARE(f.dialogs.errors, QStringList{QString::fromStdString(f.SettingsFile()) +
                                               QStringLiteral(" に書き込めません.")});
        QVERIFY(window.isVisible());
        QVERIFY(window.SettingsChanged);
        QCOMPARE(ReadFile(f.SettingsFile()), before);
        // Execute gets as far as the start line, stamped with the fixture's clock, but no month
        // log file is made.
        if (button == QLatin1String("BtnExec")) {
            QCOMPARE(f.Find<QPlainTextEdit>("MemoLog")->toPlainText(),
                     QStringLiteral("START=24/03/15 09:29:59"));
            QVERIFY(!std::filesystem::exists(f.programFolder + "log/2403.log"));
        }
    }

    void logPageAtStart_data() {
        QTest::addColumn<QString>("logFolderEntry");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("archiverLabel");
        // The fixture's clock is March 2024, so the month's log is log/2403.log.
        QTest::newRow("the month's log") << QStringLiteral("log/2403.log") << QStringLiteral("START=a\nEND=b")
                                         << QStringLiteral("見つかりません ");
        // A file named log blocks the log folder. The memo then shows the failure, and the
        // archiver label stays empty instead of reporting not found.
        QTest::newRow("a file in the log folder's place")
            << QStringLiteral("log") << QStringLiteral("LOG格納フォルダの作成に失敗しました") << QString();
    }

    void logPageAtStart() {
        QFETCH(QString, logFolderEntry);
        QFETCH(QString, memo);
        QFETCH(QString, archiverLabel);
        ToolFixture f;
        // The file is written with CRLF line ends, while the memo holds LF line breaks and no
        // trailing newline.
        f.temp.Write("program/" + logFolderEntry.toStdString(), "START=a\r\nEND=b\r\n");
        f.Start();
        QCOMPARE(f.Find<QPlainTextEdit>("MemoLog")->toPlainText(), memo);
        QCOMPARE(f.Find<QLabel>("LblLhaVer")->text(), archiverLabel);
    }

    void versionAndHelp() {
        ToolFixture f;
        f.temp.Write("program/Velkobackup.HLP", "<p>guide</p>");
        f.Start();
        f.Find<QToolButton>("BtnVer")->click();
        QCOMPARE(f.dialogs.messages,
                 QStringList{QStringLiteral("VelkoBackup ver0.80a\n\nNAME: Darnef\nDATE: 01/05/23")});

        f.Find<QToolButton>("BtnHelp")->click();
        QWidget* viewer = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("HelpViewer")) viewer = window;
        QVERIFY(viewer && viewer->isVisible());
        // The viewer is a separate top-level window, found by its object name, and titled with the
        // help file's name.
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Velkobackup.HLP"));
        // Closing it keeps the viewer from staying open once the test ends.
        viewer->close();
    }

    void minimiseMinimisesTheProgram() {
        ToolFixture f;
        TForm2& window = f.Start();
        f.Find<QToolButton>("SpeedButton2")->click();
        QVERIFY(window.isMinimized());
    }

private:
    // A settings file without write permission is read-only, whoever runs the program.
    static void MakeUnwritable(const std::string& file) {
        // permissions replaces all bits by default, so group and others lose every permission as
        // well, and only the owner can read.
        std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    }
};

// QTEST_MAIN provides main and creates the QApplication that the widgets need before any test
// runs.
QTEST_MAIN(SettingsWindowTest)
#include "SettingsWindowTest.moc"
