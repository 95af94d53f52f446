/*
 * Keeps one program-wide list of live tray components with their identifiers, and one shared
 * TNotifyWindow that turns the shell's mouse messages into calls on the component whose identifier
 * matches. Each TTaskTray tracks two things: whether its icon is wanted (Registered_) and whether
 * the shell holds it (InTray). The property setters change fields and call UpdateIcon, which adds
 * the icon the first time, modifies it afterwards, and throws EInvalidOperation when the shell
 * refuses. Messages are handled one at a time.
 */
#include "TaskTray.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QWidget>

namespace velko {
namespace {

// Every live component with its identifier, in the order of creation.
std::vector<std::pair<int, TTaskTray*>> IconList;
// Created by the first UpdateIcon that finds none; the QPointer clears itself if its owner deletes
// it, so a later update makes a new one.
QPointer<TNotifyWindow> NotifyWindow;
// True while WMTaskTray dispatches, so nested messages from a menu's or processEvents' loop are
// dropped.
bool NotifyBusy = false;

// With duplicate identifiers the earliest-created component matches, so messages reach it only.
auto FindEntry(int id) {
    return std::find_if(IconList.begin(), IconList.end(),
                        [id](const auto& entry) { return entry.first == id; });
}

// By the component itself: its identifier need not be unique.
auto FindOwnEntry(const TTaskTray* tray) {
    return std::find_if(IconList.begin(), IconList.end(),
                        [tray](const auto& entry) { return entry.second == tray; });
}

}  // namespace

TTaskTray::TTaskTray(QObject* owner, NotifyShell& shell) : QObject(owner), shell_(shell) {
    // Not tested against the other entries: after renumbering it can equal one in
    // use, and the shell then refuses the add.
    IconID_ = IconList.empty() ? 1 : IconList.back().first + 1;
    // Example: A=1, B=2; SetIconID(A, 3) gives the list [3, 2]; a new C then takes 2+1=3, A's
    // identifier.
    IconList.emplace_back(IconID_, this);
}

TTaskTray::~TTaskTray() {
    DeleteIcon();
    // Erased by pointer, since another component may share the identifier.
    if (const auto entry = FindOwnEntry(this); entry != IconList.end()) IconList.erase(entry);
}

QMenu* TTaskTray::PopupMenuL() const {
    return PopupMenuL_;
}

void TTaskTray::SetPopupMenuL(QMenu* menu) {
    PopupMenuL_ = menu;
}

QMenu* TTaskTray::PopupMenuR() const {
    return PopupMenuR_;
}

void TTaskTray::SetPopupMenuR(QMenu* menu) {
    PopupMenuR_ = menu;
}

void TTaskTray::SetTipString(const std::string& tip) {
    if (tip == TipString_) return;
    TipString_ = tip;
    UpdateIcon();
}

void TTaskTray::SetIcon(const QIcon& icon) {
    // Only the same object is skipped; an equal but distinct icon still updates.
    if (&icon == &Icon_) return;
    if (icon.isNull()) {
        Icon_ = QIcon();
        DeleteIcon();
        return;
    }
    Icon_ = icon;
    UpdateIcon();
}

void TTaskTray::SetIconID(int id) {
    // Both checks throw before anything changes.
    if (id <= 0) throw EInvalidOperation("0以下は指定できません");
    if (id == IconID_) return;
    if (FindEntry(id) != IconList.end()) throw EInvalidOperation("同じアイコン識別子が有ります");
    if (Registered_) {
        DeleteIcon();
        // DeleteIcon cleared Registered_; it is set back so UpdateIcon re-adds the icon under the
        // new identifier.
        Registered_ = true;
    }
    IconID_ = id;
    if (const auto entry = FindOwnEntry(this); entry != IconList.end()) entry->first = id;
    // A registered icon comes back under the new identifier.
    UpdateIcon();
}

void TTaskTray::SetRegistered(bool registered) {
    if (registered == Registered_) return;
    if (!registered) {
        DeleteIcon();
        return;
    }
    // Throws with Registered_ still false.
    if (Icon_.isNull()) throw EInvalidOperation("アイコンが指定されていません");
    Registered_ = true;
    UpdateIcon();
}

void TTaskTray::Loaded() {
    UpdateIcon();
}

void TTaskTray::DeleteIcon() {
    // A failed delete is not reported.
    if (InTray) shell_.Delete(IconData);
    // Cleared even after a refused delete, so the next update adds rather than modifies.
    InTray = false;
    Registered_ = false;
}

void TTaskTray::UpdateIcon() {
    if (!Registered_) return;
    if (!NotifyWindow) {
        // Owned by this component's owner, or the application when it has none, so it outlives the
        // component.
        NotifyWindow = new TNotifyWindow(parent() ? parent() : QCoreApplication::instance());
    }
    // Set only for a fresh add; a modification keeps the window recorded at the add.
    if (!InTray) IconData.Window = NotifyWindow;
    IconData.ID = IconID_;
    // An empty tip drops NIF_TIP: flags become NIF_MESSAGE|NIF_ICON, 3.
    IconData.Flags = NIF_MESSAGE | NIF_ICON | (TipString_.empty() ? 0u : NIF_TIP);
    IconData.Icon = Icon_;
    IconData.Tip = TipFieldText(TipString_);
    // A refused add leaves the icon wanted; the next update tries the add again.
    const bool accepted = InTray ? shell_.Modify(IconData) : shell_.Add(IconData);
    // InTray keeps its former value when this throws.
    if (!accepted) throw EInvalidOperation("タスクトレイに登録できません");
    InTray = true;
}

void TTaskTray::ShowBalloon(const std::string& title, const std::string& text) {
    if (!InTray) return;
    // A copy of the shown record keeps the identifier; with only NIF_INFO set, icon and tip stay
    // as they are.
    NotifyIconData balloon = IconData;
    balloon.Flags = NIF_INFO;
    balloon.InfoTitle = title;
    balloon.Info = text;
    shell_.Modify(balloon);
}

void TTaskTray::DoBalloonClick() {
    if (OnBalloonClick) OnBalloonClick(this);
}

void TTaskTray::DoDblClick(Qt::MouseButton button) {
    if (OnDblClick) OnDblClick(this, button);
}

void TTaskTray::DoMouseDown(Qt::MouseButton button, Qt::MouseButtons shift, int x, int y) {
    // The owner form comes forward and what is pending is handled before the menu opens.
    if (auto* form = qobject_cast<QWidget*>(parent()); form && form->isWindow()) {
        form->activateWindow();
        // Runs while NotifyBusy is set, so icon messages delivered here are dropped.
        QCoreApplication::processEvents();
    }
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
    QMenu* menu = button == Qt::LeftButton    ? PopupMenuL_.data()
                  : button == Qt::RightButton ? PopupMenuR_.data()
                                              : nullptr;
    // exec blocks until the menu closes; the middle button has no menu.
    if (menu) menu->exec(QPoint(x, y));
}

void TTaskTray::DoMouseMove(int x, int y) {
    if (OnMouseMove) OnMouseMove(this, Qt::NoButton, x, y);
}

void TTaskTray::DoMouseUp(Qt::MouseButton button, Qt::MouseButtons shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TNotifyWindow::WMTaskTray(int id, unsigned message) {
    // The position is where the cursor is when the message is handled; the message carries none.
    const QPoint cursor = QCursor::pos();
    const auto entry = FindEntry(id);
    if (entry == IconList.end() || NotifyBusy) return;

    // Clears the flag even when a handler throws.
    struct BusyScope {
        BusyScope() { NotifyBusy = true; }
        ~BusyScope() { NotifyBusy = false; }
    } busy;
    TTaskTray* tray = entry->second;
    const int x = cursor.x();
    const int y = cursor.y();
    switch (message) {
        case WM_MOUSEMOVE: tray->DoMouseMove(x, y); break;
        // The shift state carries only the button itself.
        case WM_LBUTTONDOWN: tray->DoMouseDown(Qt::LeftButton, Qt::LeftButton, x, y); break;
        case WM_LBUTTONUP: tray->DoMouseUp(Qt::LeftButton, Qt::LeftButton, x, y); break;
        case WM_LBUTTONDBLCLK: tray->DoDblClick(Qt::LeftButton); break;
        case WM_RBUTTONDOWN: tray->DoMouseDown(Qt::RightButton, Qt::RightButton, x, y); break;
        case WM_RBUTTONUP: tray->DoMouseUp(Qt::RightButton, Qt::RightButton, x, y); break;
        case WM_RBUTTONDBLCLK: tray->DoDblClick(Qt::RightButton); break;
        case WM_MBUTTONDOWN: tray->DoMouseDown(Qt::MiddleButton, Qt::MiddleButton, x, y); break;
        case WM_MBUTTONUP: tray->DoMouseUp(Qt::MiddleButton, Qt::MiddleButton, x, y); break;
        case NIN_BALLOONUSERCLICK: tray->DoBalloonClick(); break;
        default: break;  // the middle double click included
    }
}

}  // namespace velko
