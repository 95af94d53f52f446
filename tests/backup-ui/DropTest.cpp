// Folders and files dropped from a file manager onto the settings window.

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <optional>

#include "StringGrid.h"
#include "ToolFixture.h"

using namespace velko;

namespace {

// Delivers a drop of local files over a point of a control (its middle unless
// given) as Qt does: to the innermost widget there that accepts drops, or to none.
void DropOver(QWidget& window, QWidget& over, const QStringList& paths, std::optional<QPoint> point = {}) {
    // Takes the point in the control's own coordinates (its centre when none is given) and maps it
    // into window coordinates, so both the hit test and the event position start from one
    // window-relative point.
    const QPoint inWindow = over.mapTo(&window, point.value_or(over.rect().center()));
    // childAt returns the innermost child under the point; the loop then climbs parents until one
    // accepts drops, and turns the window itself into null so that the next line alone decides
    // whether the window takes the drop.
    QWidget* target = window.childAt(inWindow);
    while (target && !target->acceptDrops()) target = target == &window ? nullptr : target->parentWidget();
    // Reached when the point lies on no child or no ancestor accepts drops; then the window takes
    // the drop only if it accepts drops itself, otherwise nothing is delivered.
    if (!target && window.acceptDrops()) target = &window;
    if (!target) return;

    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    // Both events carry the point in the receiving widget's coordinates; grids use it to pick the
    // row under the pointer.
    const QPoint at = target->mapFrom(&window, inWindow);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // The drop follows only an accepted drag-enter, so a widget that refuses the enter never sees
    // the drop.
    if (!enter.isAccepted()) return;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// Numbered names from zero, e.g. Names("new", 3) gives new0, new1, new2.
QStringList Names(const char* prefix, int count) {
    QStringList names;
    for (int i = 0; i < count; ++i) names << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i);
    return names;
}

}  // namespace

class DropTest : public QObject {
    Q_OBJECT

private slots:
    // Names are relative to a scratch folder holding the folders new0..new11,
    // old0..old9 and the file docs/a.txt; an empty name is an empty row.
    void drops_data() {
        QTest::addColumn<QString>("over");
        QTest::addColumn<QStringList>("rowsBefore");
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QStringList>("rowsAfter");
        QTest::addColumn<QString>("destinationAfter");
        QTest::addColumn<bool>("changed");

        // Ten rows, matching the ten source rows the test reads and writes.
        const QStringList empty(10, QString());
        QStringList twoFilled = empty;
        twoFilled[0] = QStringLiteral("old0");
        twoFilled[3] = QStringLiteral("old3");
        // Expected result: row 0 keeps old0, and rows 1, 2 and 3 take new0, new1 and new2, so old3
        // in row 3 ends up as new2.
        QStringList twoFilledAfter = twoFilled;
        twoFilledAfter[1] = QStringLiteral("new0");
        twoFilledAfter[2] = QStringLiteral("new1");
        twoFilledAfter[3] = QStringLiteral("new2");

        QTest::newRow("three folders, rows 0 and 3 filled")
            << "EditFrom" << twoFilled << Names("new", 3) << twoFilledAfter << QString() << false;
        // Twelve folders dropped on ten empty rows: only new0..new9 fit, and new10 and new11 are
        // dropped.
        QTest::newRow("twelve folders on an empty list")
            << "EditFrom" << empty << Names("new", 12) << Names("new", 10) << QString() << false;
        QTest::newRow("a full list") << "EditFrom" << Names("old", 10) << Names("new", 2) << Names("old", 10)
                                     << QString() << false;
        // A dropped file puts its folder, docs/, into the row, not the file itself.
        QTest::newRow("a file on the source list")
            << "EditFrom" << empty << QStringList{QStringLiteral("docs/a.txt")}
            << QStringList{QStringLiteral("docs/")} + QStringList(9, QString()) << QString() << false;
        QTest::newRow("over the open cell editor")
            << "editor" << empty << Names("new", 2) << Names("new", 2) + QStringList(8, QString())
            << QString() << false;
        // On the destination a file gives its folder, and of several folders only the first is
        // kept; only these cases mark the settings changed.
        QTest::newRow("a file on the destination")
            << "EditTo" << empty << QStringList{QStringLiteral("docs/a.txt")} << empty << "docs/" << true;
        QTest::newRow("two folders on the destination")
            << "EditTo" << empty << Names("new", 2) << empty << "new0" << true;
        // Labels and the log take no drop, so rows, destination and the changed flag stay as they
        // were.
        QTest::newRow("the clock") << "LblTime" << empty << Names("new", 2) << empty << QString() << false;
        QTest::newRow("the log") << "MemoLog" << empty << Names("new", 2) << empty << QString() << false;
    }

    void drops() {
        QFETCH(QString, over);
        QFETCH(QStringList, rowsBefore);
        QFETCH(QStringList, dropped);
        QFETCH(QStringList, rowsAfter);
        QFETCH(QString, destinationAfter);
        QFETCH(bool, changed);

        ToolFixture f;
        const QString root = QString::fromStdString(f.temp.Path());
        for (const QString& name : Names("new", 12) + Names("old", 10)) f.temp.MakeFolder(name.toStdString());
        f.temp.Write("docs/a.txt", "a");
        // Empty names stay empty instead of becoming the scratch root, so empty rows compare
        // equal.
        const auto full = [&root](const QString& name) { return name.isEmpty() ? name : root + name; };

        TForm2& window = f.Start();
        BackupSettings settings = window.GatherSettings();
        for (int row = 0; row < 10; ++row) settings.Sources[row] = full(rowsBefore[row]).toStdString();
        window.ShowSettings(settings);
        // Showing the settings may set the flag, so it is cleared here and the final check sees
        // only the drop's effect.
        window.SettingsChanged = false;

        auto* sources = f.Find<StringGrid>("EditFrom");
        // "editor" names no control: the cell editor of row 0 is opened and the drop goes onto
        // that editor widget.
        QWidget* target =
            over == QLatin1String("editor") ? nullptr : f.Find<QWidget>(over.toUtf8().constData());
        if (!target) {
            f.ShowPageOf(sources);
            sources->setCurrentCell(0, 0);
            target = sources->indexWidget(sources->model()->index(0, 0));
            QVERIFY(target);
        }
        f.ShowPageOf(target);
        QStringList paths;
        for (const QString& name : dropped) paths << full(name);

        DropOver(window, *target, paths);
        // An open cell editor closes with what the cell now holds.
        sources->setCurrentCell(9, 0);
        sources->setCurrentCell(5, 0);

        for (int row = 0; row < 10; ++row) QCOMPARE(sources->Cell(row), full(rowsAfter[row]));
        QCOMPARE(f.Find<QLineEdit>("EditTo")->text(), full(destinationAfter));
        QCOMPARE(window.SettingsChanged, changed);
    }

    // Each item becomes the pattern of exactly its path, from the row under
    // the pointer on, and marks the settings changed.
    void dropsOnTheExclusionList() {
        ToolFixture f;
        const QString root = QString::fromStdString(f.temp.Path());
        f.temp.MakeFolder("cache");
        f.temp.Write("notes [draft].txt", "a");
        TForm2& window = f.Start();
        BackupSettings settings = window.GatherSettings();
        settings.Exclusions[0] = "*.o";
        settings.Exclusions[2] = "old";
        window.ShowSettings(settings);
        window.SettingsChanged = false;
        auto* grid = f.Find<StringGrid>("GridExclude");
        f.ShowPageOf(grid);
        const QStringList dropped{root + "cache", root + "notes [draft].txt"};

        // Dropping over the centre of row 1 fills rows 1 and 2, so row 0 keeps *.o and row 2's old
        // is replaced.
        const QRect row1 = grid->visualRect(grid->model()->index(1, 0));
        DropOver(window, *grid->viewport(), dropped, row1.center());
        QCOMPARE(grid->Cell(0), QStringLiteral("*.o"));
        QCOMPARE(grid->Cell(1), root + "cache/");
        // The '[' is escaped with a backslash and ']' is left as it is, so the pattern matches
        // only this exact name.
        QCOMPARE(grid->Cell(2), root + "notes \\[draft].txt");
        QVERIFY(window.SettingsChanged);
    }
};

QTEST_MAIN(DropTest)
#include "DropTest.moc"
