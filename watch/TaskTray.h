#pragma once
// TTaskTray puts an icon with a tip into the notification area, turns the mouse
// messages the shell reports for it into events and pops up a menu for the left
// or the right button. TNotifyWindow receives those messages for every icon of
// the program. Only the GUI thread uses them.

#include <functional>
#include <stdexcept>
#include <string>

#include <QIcon>
#include <QObject>
#include <QPointer>

#include "NotifyShell.h"

class QMenu;

namespace velko {

// The tray component's errors; the messages are the ones the user sees.
class EInvalidOperation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TTaskTray : public QObject {
public:
    // Takes the identifier after the last live component's (1 for the first).
    TTaskTray(QObject* owner, NotifyShell& shell);
    // Takes the icon out of the notification area.
    ~TTaskTray() override;
    TTaskTray(const TTaskTray&) = delete;
    TTaskTray& operator=(const TTaskTray&) = delete;

    QMenu* PopupMenuL() const;
    void SetPopupMenuL(QMenu* menu);
    QMenu* PopupMenuR() const;
    void SetPopupMenuR(QMenu* menu);

    const std::string& TipString() const { return TipString_; }
    void SetTipString(const std::string& tip);

    const QIcon& Icon() const { return Icon_; }
    // A null icon takes the icon out of the notification area.
    void SetIcon(const QIcon& icon);

    int IconID() const { return IconID_; }
    void SetIconID(int id);

    // True: the icon is wanted in the notification area.
    bool Registered() const { return Registered_; }
    void SetRegistered(bool registered);

    // Shows a balloon at a shown icon; nothing happens while the icon is not in
    // the notification area. A balloon the shell refuses is not reported.
    void ShowBalloon(const std::string& title, const std::string& text);

    std::function<void(TTaskTray* sender, Qt::MouseButton button)> OnDblClick;
    std::function<void(TTaskTray* sender)> OnBalloonClick;
    std::function<void(TTaskTray* sender, Qt::MouseButtons shift, int x, int y)> OnMouseMove;
    std::function<void(TTaskTray* sender, Qt::MouseButton button, Qt::MouseButtons shift, int x,
                       int y)>
        OnMouseDown;
    std::function<void(TTaskTray* sender, Qt::MouseButton button, Qt::MouseButtons shift, int x,
                       int y)>
        OnMouseUp;

    // Called once the owner has set the properties: shows the icon once more.
    void Loaded();

    void DeleteIcon();
    // Adds the icon to the notification area or updates it there.
    void UpdateIcon();

    void DoDblClick(Qt::MouseButton button);
    void DoBalloonClick();
    void DoMouseDown(Qt::MouseButton button, Qt::MouseButtons shift, int x, int y);
    void DoMouseMove(int x, int y);
    void DoMouseUp(Qt::MouseButton button, Qt::MouseButtons shift, int x, int y);

private:
    NotifyShell& shell_;
    NotifyIconData IconData;
    bool InTray = false;  // an add has succeeded and no delete has followed

    QPointer<QMenu> PopupMenuL_;  // cleared by itself when the menu goes
    QPointer<QMenu> PopupMenuR_;
    std::string TipString_;
    QIcon Icon_;
    int IconID_ = 0;
    bool Registered_ = false;
};

// The one receiver of icon messages of the program, owned by the owner of the
// first component that showed an icon.
class TNotifyWindow : public QObject {
public:
    explicit TNotifyWindow(QObject* owner) : QObject(owner) {}

    // A mouse message for the icon `id`. Messages that arrive while an earlier
    // one is still being handled (an open menu, a handler waiting in an event
    // loop of its own) are dropped, not queued.
    void WMTaskTray(int id, unsigned message);
};

}  // namespace velko
