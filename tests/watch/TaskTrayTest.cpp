/*
 * Tests TTaskTray against a RecordingNotifyShell, which turns each add, modify, balloon and delete
 * request into a line of text and keeps the receiver window named by the last accepted add. Most
 * tests drive the tray through its setters and compare the recorded requests. The others feed
 * mouse and balloon messages to that receiver through WMTaskTray and compare the events the tray's
 * handlers wrote. Identifiers, error texts, the 63-byte tip limit, dropping messages while busy,
 * and popup menus are each checked in their own slot.
 */
#include "TaskTray.h"

#include <memory>
#include <stdexcept>

#include <QCursor>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include "RecordingNotifyShell.h"

using namespace velko;

namespace {

// A solid 16 by 16 picture, so the icon is not null; a null icon takes the tray out of the
// notification area.
QIcon Picture() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    return QIcon(pixmap);
}

// Runs the action and returns the message of an EInvalidOperation it throws, or an empty string
// when nothing is thrown; other exceptions pass through to the test.
QString ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EInvalidOperation& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// A shown icon with every event recorded as text. Without an owner of the
// test's own it has one that goes with it, so that the receiver of icon
// messages, made for the owner of the first shown icon, never outlives a test.
struct ShownTray {
    explicit ShownTray(QObject* owner = nullptr)
        : tray(std::make_unique<TTaskTray>(owner ? owner : &ownOwner, shell)) {
        tray->SetTipString("tip");
        tray->SetIcon(Picture());
        // Tip and icon changes made while off reach no shell, so this call sends the single add,
        // which also gives the shell its receiver window.
        tray->SetRegistered(true);
        // Letter for each button in the recorded events: L, R, and M for any other button.
        const auto name = [](Qt::MouseButton b) {
            return b == Qt::LeftButton ? "L" : b == Qt::RightButton ? "R" : "M";
        };
        tray->OnDblClick = [this, name](TTaskTray*, Qt::MouseButton b) {
            events << QStringLiteral("dbl %1").arg(QLatin1String(name(b)));
        };
        tray->OnBalloonClick = [this](TTaskTray*) { events << QStringLiteral("balloon"); };
        // Only the button mask is recorded; these handlers ignore the coordinates.
        tray->OnMouseMove = [this](TTaskTray*, Qt::MouseButtons shift, int, int) {
            events << QStringLiteral("move %1").arg(int(shift));
        };
        tray->OnMouseDown = [this, name](TTaskTray*, Qt::MouseButton b, Qt::MouseButtons shift,
                                         int, int) {
            events << QStringLiteral("down %1 %2").arg(QLatin1String(name(b))).arg(int(shift));
        };
        tray->OnMouseUp = [this, name](TTaskTray*, Qt::MouseButton b, Qt::MouseButtons shift, int,
                                       int) {
            events << QStringLiteral("up %1 %2").arg(QLatin1String(name(b))).arg(int(shift));
        };
        // Drops the setup's add so that each test compares only the requests it caused itself.
        shell.calls.clear();
    }
    // Delivers a message the way the notification area would: to the receiver the shell saw in the
    // last accepted add, tagged with this tray's identifier.
    void Send(unsigned message) { shell.window->WMTaskTray(tray->IconID(), message); }

    QObject ownOwner;  // goes after the tray
    // Declared before tray, so it already exists when the tray is built with it, and it outlives
    // the tray's destructor.
    RecordingNotifyShell shell;
    std::unique_ptr<TTaskTray> tray;
    QStringList events;
};

}  // namespace

class TaskTrayTest : public QObject {
    Q_OBJECT

private slots:
    // The receiver of icon messages belongs to the owner of the first shown icon;
    // once that owner is gone, a later icon gets a new one.
    void receiverOutlivesItsFirstOwner() {
        // On the heap so it can be destroyed while the test still watches, through a QPointer, the
        // receiver it parents.
        auto owner = std::make_unique<QObject>();
        QPointer<TNotifyWindow> firstReceiver;
        {
            ShownTray first(owner.get());
            firstReceiver = first.shell.window;
            QVERIFY(firstReceiver && firstReceiver->parent() == owner.get());
        }
        owner.reset();
        // Deleting the owner took the receiver with it, which the null QPointer shows.
        QVERIFY(firstReceiver.isNull());
        ShownTray later;
        later.Send(WM_LBUTTONDBLCLK);
        // The old receiver is gone, so a recorded dbl L shows that a new receiver was made for
        // this icon.
        QCOMPARE(later.events, QStringList({"dbl L"}));
    }

    void identifiersFollowTheLastLiveComponent() {
        RecordingNotifyShell shell;
        auto first = std::make_unique<TTaskTray>(nullptr, shell);
        auto second = std::make_unique<TTaskTray>(nullptr, shell);
        // Identifiers count up from 1.
        QCOMPARE(first->IconID(), 1);
        QCOMPARE(second->IconID(), 2);
        first.reset();
        TTaskTray third(nullptr, shell);
        // The freed 1 is not reused: the new tray gets 3, following the second tray, which is
        // still live.
        QCOMPARE(third.IconID(), 3);
    }

    void errors() {
        QObject owner;
        RecordingNotifyShell shell;
        TTaskTray tray(&owner, shell);
        TTaskTray other(&owner, shell);
        QCOMPARE(ErrorOf([&] { tray.SetIconID(0); }), QStringLiteral("0以下は指定できません"));
        QCOMPARE(ErrorOf([&] { tray.SetIconID(-1); }), QStringLiteral("0以下は指定できません"));
        // An identifier that another live tray already holds is refused.
        QCOMPARE(ErrorOf([&] { tray.SetIconID(other.IconID()); }),
                 QStringLiteral("同じアイコン識別子が有ります"));
        QCOMPARE(ErrorOf([&] { tray.SetRegistered(true); }),
                 QStringLiteral("アイコンが指定されていません"));
        // Registering without an icon throws and leaves the tray unregistered.
        QVERIFY(!tray.Registered());

        // A refused add leaves the icon wanted; the next update adds it.
        tray.SetIcon(Picture());
        shell.refuse = true;
        QCOMPARE(ErrorOf([&] { tray.SetRegistered(true); }),
                 QStringLiteral("タスクトレイに登録できません"));
        // The refused add throws, yet Registered stays true: the tray still wants to be shown.
        QVERIFY(tray.Registered());
        shell.refuse = false;
        tray.SetTipString("again");
        // The tip change retries the add. The first entry is the refused add (flags 3, no tip),
        // and the second is the accepted one (flags 7, the new tip).
        QCOMPARE(shell.calls, QStringList({"add 1 3 ", "add 1 7 again"}));
        // Matching cache keys show that the shell was handed the tray's own icon.
        QVERIFY(shell.lastIcon.cacheKey() == tray.Icon().cacheKey());
    }

    void states() {
        QObject owner;
        RecordingNotifyShell shell;
        TTaskTray tray(&owner, shell);
        tray.SetIcon(Picture());  // off: nothing reaches the shell
        tray.SetTipString("a");
        // While unregistered, icon and tip changes are only stored.
        QVERIFY(shell.calls.isEmpty());

        tray.SetRegistered(true);   // shown
        tray.SetTipString("a");     // the same text: no update
        tray.SetTipString("");      // no tip flag
        tray.SetIconID(1);          // its own identifier: nothing
        tray.SetIconID(5);          // deleted under the old, added under the new
        // Loaded sends the shown icon's state again, recorded as the modify under identifier 5.
        tray.Loaded();
        tray.SetIcon(QIcon());      // off
        // The null icon unregistered the tray and sent the delete under 5.
        QVERIFY(!tray.Registered());
        // A tip change while off sends nothing, so the list ends at that delete.
        tray.SetTipString("b");
        QCOMPARE(shell.calls, QStringList({"add 1 7 a", "modify 1 3 ", "delete 1", "add 5 3 ",
                                           "modify 5 3 ", "delete 5"}));
    }

    // Tips are measured in UTF-8 bytes: at most 63 are sent, and a character is never split. 日
    // takes 3 bytes, so 62 a plus 日 is 65 bytes and the cut before 日 leaves 62, while 60 a plus 日本
    // is 66 bytes and keeps 60 + 3 = 63.
    void tipIsCutAtCharacterBoundary_data() {
        QTest::addColumn<QString>("tip");
        QTest::addColumn<int>("bytesSent");
        QTest::newRow("63 bytes fit") << QString(63, 'a') << 63;
        QTest::newRow("64 bytes") << QString(64, 'a') << 63;
        QTest::newRow("character across the end") << QString(62, 'a') + "日" << 62;
        QTest::newRow("character ends the field") << QString(60, 'a') + "日本" << 63;
    }
    void tipIsCutAtCharacterBoundary() {
        QFETCH(QString, tip);
        QFETCH(int, bytesSent);
        ShownTray shown;
        // toStdString gives UTF-8, the encoding the byte counts above are measured in.
        shown.tray->SetTipString(tip.toStdString());
        // The first request is the modify for the new tip; its fourth space-separated field onward
        // is the tip text, and it is empty when nothing was recorded.
        const QString sent = shown.shell.calls.value(0).section(' ', 3);
        QCOMPARE(sent.toUtf8().size(), bytesSent);
        // The sent text must be a prefix of the tip, so the cut only dropped the tip's end.
        QVERIFY(tip.startsWith(sent));
    }

    // Each message with the events it must raise. Down and up pass the pressed button as the mask,
    // so the expected mask is that button's own value, while a move reports 0.
    void dispatch_data() {
        QTest::addColumn<unsigned>("message");
        QTest::addColumn<QStringList>("events");
        const int left = Qt::LeftButton, right = Qt::RightButton, middle = Qt::MiddleButton;
        QTest::newRow("move") << unsigned(WM_MOUSEMOVE) << QStringList{"move 0"};
        QTest::newRow("left down") << unsigned(WM_LBUTTONDOWN)
                                   << QStringList{QStringLiteral("down L %1").arg(left)};
        QTest::newRow("left up") << unsigned(WM_LBUTTONUP)
                                 << QStringList{QStringLiteral("up L %1").arg(left)};
        QTest::newRow("left double") << unsigned(WM_LBUTTONDBLCLK) << QStringList{"dbl L"};
        QTest::newRow("right down") << unsigned(WM_RBUTTONDOWN)
                                    << QStringList{QStringLiteral("down R %1").arg(right)};
        QTest::newRow("right up") << unsigned(WM_RBUTTONUP)
                                  << QStringList{QStringLiteral("up R %1").arg(right)};
        QTest::newRow("right double") << unsigned(WM_RBUTTONDBLCLK) << QStringList{"dbl R"};
        QTest::newRow("middle down") << unsigned(WM_MBUTTONDOWN)
                                     << QStringList{QStringLiteral("down M %1").arg(middle)};
        QTest::newRow("middle up") << unsigned(WM_MBUTTONUP)
                                   << QStringList{QStringLiteral("up M %1").arg(middle)};
        // A middle double click and a message value the tray does not handle raise no event.
        QTest::newRow("middle double ignored") << unsigned(WM_MBUTTONDBLCLK) << QStringList{};
        QTest::newRow("balloon click") << unsigned(NIN_BALLOONUSERCLICK) << QStringList{"balloon"};
        QTest::newRow("other ignored") << 0x020Au << QStringList{};
    }
    void dispatch() {
        QFETCH(unsigned, message);
        QFETCH(QStringList, events);
        ShownTray shown;
        shown.Send(message);
        QCOMPARE(shown.events, events);
    }

    // A balloon goes to the shell only while the icon is in the notification area.
    void balloonOnlyAtAShownIcon() {
        ShownTray shown;
        shown.tray->ShowBalloon("title", "line 1\nline 2");
        shown.tray->SetRegistered(false);
        shown.tray->ShowBalloon("title", "gone");
        // The first balloon goes through the shell's info path. After unregistering, the second
        // never reaches the shell, so only the delete follows.
        QCOMPARE(shown.shell.calls, QStringList({"balloon 1 title|line 1\nline 2", "delete 1"}));
    }

    void unknownIdentifierIsIgnored() {
        ShownTray shown;
        // An identifier one past the tray's own matches no tray, so no handler runs.
        shown.shell.window->WMTaskTray(shown.tray->IconID() + 1, WM_LBUTTONDBLCLK);
        QVERIFY(shown.events.isEmpty());
    }

    // Messages arriving while one is handled are dropped, also after a handler failed.
    void busyDropsMessages() {
        ShownTray shown;
        // This handler sends a message while the first is still being handled, then throws.
        shown.tray->OnDblClick = [&](TTaskTray*, Qt::MouseButton) {
            shown.events << "dbl";
            shown.Send(WM_LBUTTONDBLCLK);
            throw std::runtime_error("handler failed");
        };
        // The nested message is dropped, so each send records one dbl, and the throw reaches the
        // caller.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, shown.Send(WM_LBUTTONDBLCLK));
        // A second send still reaches the handler, so the failure did not leave the tray marked
        // busy.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, shown.Send(WM_LBUTTONDBLCLK));
        QCOMPARE(shown.events, QStringList({"dbl", "dbl"}));
    }

    void buttonPopsUpItsMenu() {
        QWidget form;
        ShownTray shown(&form);
        QMenu left, right;
        QStringList shownMenus;
        for (QMenu* menu : {&left, &right}) {
            // Records which menu opened, then closes it from the event loop right after it opens,
            // so no menu stays open.
            connect(menu, &QMenu::aboutToShow, menu, [menu, &left, &shownMenus] {
                shownMenus << (menu == &left ? "L" : "R");
                QTimer::singleShot(0, menu, &QMenu::close);
            });
        }
        shown.Send(WM_LBUTTONDOWN);  // no menu for the left button yet
        shown.tray->SetPopupMenuL(&left);
        shown.tray->SetPopupMenuR(&right);
        // The middle button has no menu, so only its down event is recorded.
        shown.Send(WM_MBUTTONDOWN);
        shown.Send(WM_RBUTTONDOWN);
        shown.Send(WM_LBUTTONDOWN);
        // Only the right and left downs popped up menus, in the order sent, yet all four downs
        // reached OnMouseDown.
        QCOMPARE(shownMenus, QStringList({"R", "L"}));
        QCOMPARE(shown.events.size(), 4);
        {
            auto* gone = new QMenu;
            shown.tray->SetPopupMenuR(gone);
            delete gone;
        }
        // The tray notices the menu's deletion, so PopupMenuR reads null instead of the freed
        // pointer.
        QVERIFY(shown.tray->PopupMenuR() == nullptr);
    }
};

// QTEST_MAIN rather than the GUI-less variant, because these tests build widgets and menus.
QTEST_MAIN(TaskTrayTest)
#include "TaskTrayTest.moc"
